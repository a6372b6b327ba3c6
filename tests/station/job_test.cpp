#include "station/job.h"

#include <gtest/gtest.h>

namespace zev::station {
namespace {

// One line a key, so that a fault's line is the line of the key a case changes.
const std::vector<std::string> kGoodJob = {
    "job = \"controller-v3\"",                       // 1
    "device = \"epr2\"",                             // 2
    "image = \"fw.s19\"",                            // 3
    "sha256 = \"" + std::string(64, 'a') + "\"",     // 4
    "eprom = \"27C256\"",                            // 5
    "steps = [\"blank\", \"program\", \"verify\"]",  // 6
    "count = 500",                                   // 7
    "base = 0x8000",                                 // 8
    "protect = false",                               // 9
    "max_failures_in_a_row = 3",                     // 10
    "model = 131",                                   // 11
    "[serial]",                                      // 12
    "address = 0x7FF0",                              // 13
    "length = 4",                                    // 14
    "encoding = \"bcd\"",                            // 15
    "first = 1000",                                  // 16
    "step = 1",                                      // 17
};

std::string JobText(int line, const std::string& replacement) {
  std::string text;
  for (std::size_t at = 0; at < kGoodJob.size(); ++at) {
    text += (static_cast<int>(at) + 1 == line ? replacement : kGoodJob[at]) + "\n";
  }
  return text;
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, which searches the namespace of JobFault but
// not the unnamed one inside it, so the unnamed namespace has to be closed around it. Without it a
// failed comparison would show a fault as raw bytes.
void PrintTo(const JobFault& fault, std::ostream* out) { *out << fault.line << ": " << fault.text; }

namespace {

TEST(JobFile, ReadsTheGoodJob) {
  const JobReading reading = ReadJobText(JobText(0, ""));
  // Stops the test on a fault, since the fields below could not be relied on then, and prints the
  // list.
  ASSERT_EQ(reading.faults, std::vector<JobFault>{});
  const Job& job = reading.job;
  EXPECT_EQ(job.name, "controller-v3");
  EXPECT_EQ(job.device, JobDevice::kEpr2);
  EXPECT_EQ(job.image, "fw.s19");
  // eprom is a pointer and serial an optional, so each is checked with an ASSERT before it is
  // followed.
  ASSERT_NE(job.eprom, nullptr);
  EXPECT_EQ(job.eprom->size, 32768u);
  EXPECT_EQ(job.model, BoardModel::k131);
  EXPECT_EQ(job.steps, (std::vector{JobStep::kBlank, JobStep::kProgram, JobStep::kVerify}));
  EXPECT_EQ(job.count, 500u);
  EXPECT_EQ(job.base, 0x8000u);
  EXPECT_FALSE(job.protect);
  EXPECT_EQ(job.maxFailuresInARow, 3u);
  ASSERT_TRUE(job.serial);
  EXPECT_EQ(job.serial->address, 0x7FF0u);
  EXPECT_EQ(job.serial->length, 4u);
  EXPECT_EQ(job.serial->encoding, SerialEncoding::kBcd);
  EXPECT_EQ(job.serial->first, 1000u);
  EXPECT_EQ(job.serial->step, 1u);
}

TEST(JobFile, ReportsEveryFaultWithItsLine) {
  struct Case {
    const char* what;
    int line;  // of the good job, replaced
    std::string replacement;
    std::vector<JobFault> faults;
  };
  // A missing key has no line of its own: at the top level its fault gets 0, inside [serial] the
  // line of the table's header, 12. A misspelt key gives two faults, the unknown key first and
  // then the one now missing. The highest base is 2^32 - 32768 = 4294934528, which leaves room for
  // a whole 27C256 below 4 GiB; 0xFFFF8001 is one more. 9223372036854775807 is 2^63 - 1, the
  // largest signed 64-bit integer.
  const Case cases[] = {
      {"no job name", 1, "job = \"\"", {{1, "'job' must name the job"}}},
      {"a name that is no string", 1, "job = 3", {{1, "'job' must be a string"}}},
      {"an unknown device", 2, "device = \"epr1\"", {{2, "'device' is epr2 or mach"}}},
      {"mach with an EPROM and a serial",
       2,
       "device = \"mach\"",
       {{5, "'eprom' is for epr2 only"}, {12, "[serial] is for epr2 only"}}},
      {"no image", 3, "image = \"\"", {{3, "'image' must name a file"}}},
      {"a short sha256",
       4,
       "sha256 = \"9f2c\"",
       {{4, "'sha256' must be 64 lower-case hex digits"}}},
      {"an upper-case sha256",
       4,
       "sha256 = \"" + std::string(64, 'A') + "\"",
       {{4, "'sha256' must be 64 lower-case hex digits"}}},
      {"an unknown EPROM", 5, "eprom = \"27C512\"", {{5, "'eprom' is 27C64, 27C128 or 27C256"}}},
      {"no EPROM for epr2", 5, "", {{0, "'eprom' is missing"}}},
      {"steps out of order",
       6,
       "steps = [\"verify\", \"program\"]",
       {{6, "the steps go blank, program, verify, each once"}}},
      {"a step twice",
       6,
       "steps = [\"program\", \"program\"]",
       {{6, "the steps go blank, program, verify, each once"}}},
      {"no program", 6, "steps = [\"blank\"]", {{6, "'steps' must hold \"program\""}}},
      {"an unknown step",
       6,
       "steps = [\"program\", \"erase\"]",
       {{6, "a step is blank, program or verify"}}},
      {"steps that are no array",
       6,
       "steps = \"program\"",
       {{6, "'steps' must be an array of strings"}}},
      {"a misspelt key",
       6,
       "setps = [\"program\"]",
       {{6, "unknown key 'setps'"}, {0, "'steps' is missing"}}},
      {"no part to count",
       7,
       "count = 0",
       {{7, "'count' must be from 1 to 9223372036854775807, not 0"}}},
      {"a count as text", 7, "count = \"500\"", {{7, "'count' must be an integer"}}},
      {"a negative base", 8, "base = -1", {{8, "'base' must be from 0 to 4294934528, not -1"}}},
      {"a base past 4 GiB less the EPROM",
       8,
       "base = 0xFFFF8001",
       {{8, "'base' must be from 0 to 4294934528, not 4294934529"}}},
      {"protection on epr2", 9, "protect = true", {{9, "'protect' is for mach only"}}},
      {"protect as text", 9, "protect = \"no\"", {{9, "'protect' must be true or false"}}},
      {"no failure allowed",
       10,
       "max_failures_in_a_row = 0",
       {{10, "'max_failures_in_a_row' must be from 1 to 9223372036854775807, not 0"}}},
      {"an unknown model", 11, "model = 132", {{11, "'model' is 130 or 131"}}},
      {"a serial of no bytes", 14, "length = 0", {{14, "'length' must be from 1 to 20, not 0"}}},
      {"an unknown encoding",
       15,
       "encoding = \"bcd16\"",
       {{15, "'encoding' is le, be, bcd, ascii or hex"}}},
      {"a negative first serial",
       16,
       "first = -1",
       {{16, "'first' must be from 0 to 9223372036854775807, not -1"}}},
      {"no serial address", 13, "", {{12, "'address' is missing"}}},
      {"an unknown serial key", 17, "stride = 1", {{17, "[serial]: unknown key 'stride'"}}},
      {"no TOML", 3, "image = ", {{3, "not TOML: "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Text that does not parse gives that one fault and none for missing keys.
    std::vector<JobFault> faults = ReadJobText(JobText(c.line, c.replacement)).faults;
    // toml++'s own words stand after "not TOML: ".
    for (JobFault& fault : faults) {
      if (fault.text.starts_with("not TOML: ")) fault.text = "not TOML: ";
    }
    EXPECT_EQ(faults, c.faults);
  }
}

TEST(JobFile, ProtectionOnAMachOf131) {
  const std::string mach = "job = \"pal\"\ndevice = \"mach\"\nimage = \"a.jed\"\nsha256 = \"" +
                           std::string(64, '0') + "\"\nsteps = [\"program\"]\nprotect = true\n";
  EXPECT_EQ(ReadJobText(mach).faults, std::vector<JobFault>{});
  EXPECT_EQ(ReadJobText(mach + "model = 130\n").faults,
            (std::vector<JobFault>{{6, "'protect' needs a 131 board, not model 130"}}));
}

TEST(JobFile, RefusesAFileLargerThanAJob) {
  // The added line is a TOML comment, so the keys stay good and the length is the one thing wrong.
  // That line alone is already longer than kLargestJobFile.
  const std::string text = JobText(0, "") + "# " + std::string(kLargestJobFile, 'x') + "\n";
  const std::vector<JobFault> faults = ReadJobText(text).faults;
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].line, 0);
}

TEST(JobFile, DescribesAFaultWithItsPlace) {
  EXPECT_EQ(Describe({6, "unknown key 'setps'"}, "a.toml"), "a.toml:6: unknown key 'setps'");
  EXPECT_EQ(Describe({0, "'steps' is missing"}, "a.toml"), "a.toml: 'steps' is missing");
}

}  // namespace
}  // namespace zev::station
