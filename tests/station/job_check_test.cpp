/*
 * Checks jobs against the bytes of their images and compares the fault texts, most of them word
 * for word. The digest of the bytes is held against the job's, the bytes are decoded for the
 * device (raw or record text for an EPROM, JEDEC or .MAC for a MACH), and an EPROM's serial field
 * is held against the result. An empty list means that the job fits its image. The MACH tests work
 * out the digest again whenever they change the image, since otherwise a digest fault would join
 * the list.
 */
#include "station/job_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/sha256.h"
#include "tests/support/jedec_fixtures.h"

namespace zev::station {
namespace {

// The digest of "abc" (FIPS 180-2, appendix B.1).
constexpr const char* kAbcSha256 =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// A job without faults for the three-byte image abc, which lies at addresses 0 to 2; the serial
// takes 0x7FF0 to 0x7FF3, inside the 32768 bytes of the EPROM. Tests start from it and change what
// they need.
Job AbcJob() {
  Job job;
  job.name = "controller-v3";
  job.image = "fw.bin";
  job.sha256 = kAbcSha256;
  job.eprom = &kEpromTypes[2];  // 27C256
  job.steps = {JobStep::kProgram};
  job.serial = SerialPlan{0x7FF0, 4, SerialEncoding::kBcd, 1000, 1};
  return job;
}

TEST(JobCheck, FaultsOfTheImageAndTheSerial) {
  struct Case {
    const char* what;
    std::string image;
    void (*change)(Job&);
    std::vector<std::string> faults;
  };
  // With address 1 the field is 1 to 4, and the image's 0 to 2 runs into it, first at 0001. From
  // 0x7FFE four bytes would end at 0x8001, two past the last address 0x7FFF.
  const Case cases[] = {
      {"a good job", "abc", [](Job&) {}, {}},
      {"a changed image",
       "abd",
       [](Job&) {},
       {"image fw.bin: its sha256 is "
        "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9, not the job's"}},
      {"a serial over the code",
       "abc",
       [](Job& job) { job.serial->address = 1; },
       {"[serial]: the image holds data at 0001, inside the field"}},
      {"a serial past the EPROM's end",
       "abc",
       [](Job& job) { job.serial->address = 0x7FFE; },
       {"[serial]: the field is outside the 27C256"}},
      {"a serial outside a smaller EPROM",
       "abc",
       [](Job& job) { job.eprom = &kEpromTypes[0]; },
       {"[serial]: the field is outside the 27C64"}},
      {"the last serial just fits",
       "abc",
       [](Job& job) {
         // Part n gets first + (n - 1) x step: part 10 gets 9990 + 9 = 9999, the most that two
         // bytes of bcd hold at two digits a byte.
         job.serial = SerialPlan{0x7FF0, 2, SerialEncoding::kBcd, 9990, 1}, job.count = 10;
       },
       {}},
      {"the last serial too long for its length",
       "abc",
       [](Job& job) {
         job.serial = SerialPlan{0x7FF0, 2, SerialEncoding::kBcd, 9990, 1}, job.count = 11;
       },
       {"[serial]: the last number, of part 11, does not fit 2 bytes of bcd (at most 9999)"}},
      {"a step that passes the length",
       "abc",
       [](Job& job) {
         // A byte of hex is one digit here. The parts get 0, 8 and 16, and 16 passes the limit of
         // 15.
         job.serial = SerialPlan{0x7FF0, 1, SerialEncoding::kHex, 0, 8}, job.count = 3;
       },
       {"[serial]: the last number, of part 3, does not fit 1 bytes of hex (at most 15)"}},
      {"the first serial too long",
       "abc",
       [](Job& job) {
         // The first number already fails, so one fault names it and none follows for the last.
         job.serial = SerialPlan{0x7FF0, 2, SerialEncoding::kAscii, 100, 1};
       },
       {"[serial]: the first number 100 does not fit 2 bytes of ascii (at most 99)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Job job = AbcJob();
    c.change(job);
    std::vector<std::string> faults;
    for (const JobFault& fault : CheckJobImage(job, c.image)) faults.push_back(fault.text);
    EXPECT_EQ(faults, c.faults);
  }
}

TEST(JobCheck, DecodesRecordTextFromTheJobsBase) {
  // One data byte, 0x12, at file address 0x8000, then the end record.
  const std::string hex = ":01800000126D\n:00000001FF\n";
  Job job = AbcJob();
  job.sha256 = std::string(64, '0');
  job.serial->address = 0;
  // 0x8000 - 0x8000 = 0 puts the byte at the start of the serial field. The digest fault does not
  // stop the decoding, so both faults come back, the digest's first.
  job.base = 0x8000;
  std::vector<JobFault> faults = CheckJobImage(job, hex);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_TRUE(faults[0].text.starts_with("image fw.bin: its sha256 is ")) << faults[0].text;
  EXPECT_EQ(faults[1].text, "[serial]: the image holds data at 0000, inside the field");
  // From base 0 the byte lies past the 27C256.
  job.base = 0;
  faults = CheckJobImage(job, hex);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_TRUE(faults[1].text.starts_with("image fw.bin: line 1: ")) << faults[1].text;
}

TEST(JobCheck, AMachJobsJedecFileIsCheckedAsZevctlChecksIt) {
  const std::optional<std::filesystem::path> folder = test::JedecFixtureFolder();
  ZEV_SKIP_WITHOUT_FIXTURES(folder, "shared/fixtures/jedec above the tests");
  const std::string m131 = test::Slurp(*folder / "M131.JED");
  Job job;
  job.name = "logic";
  job.device = JobDevice::kMach;
  job.image = "M131.JED";
  job.sha256 = Sha256Hex(m131);
  job.steps = {JobStep::kProgram};
  EXPECT_TRUE(CheckJobImage(job, m131).empty());
  job.model = BoardModel::k131;
  EXPECT_TRUE(CheckJobImage(job, m131).empty());

  // The compiler's file for the other board: its design header names a MACH131.
  job.model = BoardModel::k130;
  std::vector<JobFault> faults = CheckJobImage(job, m131);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].text, "image M131.JED: device: FAILED, file says MACH131, expected MACH130");

  // One fuse changed behind the sums: both checksums tell it.
  std::string changed = m131;
  const std::size_t fuse = changed.find("\nL") + 10;
  changed[fuse] = changed[fuse] == '0' ? '1' : '0';
  job.model.reset();
  // With the digest made to match and no model set, the two checksums are the only faults left.
  job.sha256 = Sha256Hex(changed);
  faults = CheckJobImage(job, changed);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_TRUE(faults[0].text.starts_with("image M131.JED: transmission checksum: FAILED"))
      << faults[0].text;
  EXPECT_TRUE(faults[1].text.starts_with("image M131.JED: fuse checksum: FAILED"))
      << faults[1].text;
}

TEST(JobCheck, AMachJobsMacFileHasTheHeaderOfItsModel) {
  // Eight characters of header, then one byte for each of the 4392 values.
  const std::string mac131 = "ZEV131 O" + std::string(4392, '\x05');
  Job job;
  job.name = "logic";
  job.device = JobDevice::kMach;
  job.image = "p.mac";
  job.sha256 = Sha256Hex(mac131);
  job.steps = {JobStep::kProgram};
  EXPECT_TRUE(CheckJobImage(job, mac131).empty());
  job.model = BoardModel::k131;
  EXPECT_TRUE(CheckJobImage(job, mac131).empty());
  job.model = BoardModel::k130;
  std::vector<JobFault> faults = CheckJobImage(job, mac131);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].text, "image p.mac: not a .MAC image for a ZEV130 board");
  job.model.reset();
  const std::string text = "not an image";
  job.sha256 = Sha256Hex(text);
  faults = CheckJobImage(job, text);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].text, "image p.mac: not a .MAC image for either board");
}

TEST(JobCheck, AFileThatCannotBeReadSaysWhy) {
  const std::filesystem::path missing =
      std::filesystem::temp_directory_path() / "zev-no-such-job" / "job.toml";
  // A file that cannot be opened comes back as a fault and not as an exception; the words after
  // the colon are the system's for a missing file.
  const CheckedJob checked = CheckJobFile(missing);
  ASSERT_EQ(checked.faults.size(), 1u);
  EXPECT_EQ(checked.faults[0].text, "cannot be read: No such file or directory");
}

}  // namespace
}  // namespace zev::station
