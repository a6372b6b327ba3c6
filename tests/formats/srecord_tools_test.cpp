// srecord's own tools as the independent reference for both formats: files
// srec_cat writes from an EPROM's bytes read back as those bytes, and files
// written here compare equal to the bytes with srec_cmp. These tests start
// processes; under CI a missing srecord is a failure, elsewhere a skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formats/intel_hex.h"
#include "formats/s_record.h"

extern char** environ;

namespace zev {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(at, end - at)) / tool;
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// An EPROM's worth of bytes that are not all alike, with an erased stretch.
std::string EpromBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1103515245 + 12345;
    b = static_cast<char>(state >> 16);
  }
  bytes.replace(size / 2, 300, 300, '\xFF');
  return bytes;
}

const std::size_t kEpromSizes[] = {8192, 16384, 32768};  // 27C64, 27C128, 27C256

class SrecordTools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("srec_cat") || !OnPath("srec_cmp") || !OnPath("srec_info")) {
      if (std::getenv("CI") != nullptr) {
        FAIL() << "srec_cat, srec_cmp and srec_info are needed (Debian package srecord, "
                  "scripts/deps.sh)";
      }
      GTEST_SKIP() << "srecord's tools are not installed";
    }
    std::string pattern = (fs::temp_directory_path() / "zev-srecord-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The tool's exit status; its output goes to a log shown when a check fails.
  int Run(std::vector<std::string> words) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir_ / "tool.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  std::string Log() const { return Slurp(dir_ / "tool.log"); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

struct SrecCatOutput {
  const char* name;
  bool intel;
  std::vector<std::string> options;
  // srec_cat's own S0 text unless told otherwise.
  std::string header = "";
  // A DOS end-of-file character appended, as older tools do.
  bool dosEnd = false;
};

const char* const kSrecCatHeader = "http://srecord.sourceforge.net/";

// srec_cat writes no end record unless given a start address, but always
// an S5 count: such a file is whole.
const SrecCatOutput kOutputs[] = {
    {"Intel HEX", true, {}},
    {"Intel HEX, a DOS end-of-file character", true, {}, "", true},
    {"Intel HEX, CR LF", true, {"-crlf"}},
    {"Intel HEX, CR LF and a DOS end-of-file character", true, {"-crlf"}, "", true},
    {"Intel HEX, 32 bytes a record", true, {"-output-block-size=32"}},
    {"Intel HEX, 64 bytes a record", true, {"-output-block-size=64"}},
    {"Intel HEX, 8 bytes a record", true, {"-output-block-size=8"}},
    {"Intel HEX, segment addresses and a segment start",
     true,
     {"-address-length=3", "-execution-start-address=0x1234"}},
    {"Intel HEX, a linear start", true, {"-execution-start-address=0x1234"}},
    {"S1 and S5, srecord's default", false, {}, kSrecCatHeader},
    {"S1 and S5, a DOS end-of-file character", false, {}, kSrecCatHeader, true},
    {"S2 and S5", false, {"-address-length=3"}, kSrecCatHeader},
    {"S3 and S5, CR LF", false, {"-address-length=4", "-crlf"}, kSrecCatHeader},
    {"S1, S5 and S9", false, {"-execution-start-address=0"}, kSrecCatHeader},
    {"S1, S5 and S9, a DOS end-of-file character",
     false,
     {"-execution-start-address=0"},
     kSrecCatHeader,
     true},
    {"S2 and S8", false, {"-address-length=3", "-execution-start-address=0x10"}, kSrecCatHeader},
    {"S3 and S7, CR LF",
     false,
     {"-address-length=4", "-execution-start-address=0", "-crlf"},
     kSrecCatHeader},
    {"S1 with a header of ours", false, {"-header=EPROM 7"}, "EPROM 7"},
};

TEST_F(SrecordTools, FilesSrecCatWritesReadBackByteEqual) {
  for (const std::size_t size : kEpromSizes) {
    const std::string bytes = EpromBytes(size);
    Spit(Path("eprom.bin"), bytes);
    for (const SrecCatOutput& output : kOutputs) {
      SCOPED_TRACE(std::string(output.name) + ", " + std::to_string(size) + " bytes");
      std::vector<std::string> words = {"srec_cat",        Path("eprom.bin"),
                                        "-binary",         "-o",
                                        Path("eprom.txt"), output.intel ? "-intel" : "-motorola"};
      words.insert(words.end(), output.options.begin(), output.options.end());
      ASSERT_EQ(Run(words), 0) << Log();
      std::string text = Slurp(Path("eprom.txt"));
      if (output.dosEnd) text += '\x1A';
      const ReadResult read = output.intel ? ReadIntelHex(text, size) : ReadSRecord(text, size);
      const auto* image = std::get_if<EpromImage>(&read);
      ASSERT_NE(image, nullptr) << Describe(std::get<FormatError>(read));
      EXPECT_TRUE(image->bytes == bytes);
      EXPECT_EQ(image->header, output.header);
      EXPECT_FALSE(image->endMissing);
    }
  }
}

// Linked at 0x8000, as for the top of a CPU's map: read with that base, and
// refused without it, saying where the data lie.
TEST_F(SrecordTools, AFileAtACpuAddressReadsAtItsBase) {
  const std::string bytes = EpromBytes(32768);
  Spit(Path("eprom.bin"), bytes);
  for (const bool intel : {true, false}) {
    SCOPED_TRACE(intel ? "Intel HEX" : "S-record");
    ASSERT_EQ(Run({"srec_cat", Path("eprom.bin"), "-binary", "-offset", "0x8000", "-o",
                   Path("eprom.txt"), intel ? "-intel" : "-motorola"}),
              0)
        << Log();
    const std::string text = Slurp(Path("eprom.txt"));
    const ReadResult read =
        intel ? ReadIntelHex(text, 32768, 0x8000) : ReadSRecord(text, 32768, 0x8000);
    const auto* image = std::get_if<EpromImage>(&read);
    ASSERT_NE(image, nullptr) << Describe(std::get<FormatError>(read));
    EXPECT_TRUE(image->bytes == bytes);
    const ReadResult at0 = intel ? ReadIntelHex(text, 32768) : ReadSRecord(text, 32768);
    const auto* error = std::get_if<FormatError>(&at0);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->fault, FormatFault::kBeyondEprom);
    EXPECT_EQ(error->data, (AddressSpan{0x8000, 0xFFFF}));
  }
}

TEST_F(SrecordTools, AddressesSrecCatLeavesOutReadErased) {
  const std::string bytes = EpromBytes(16384);
  Spit(Path("eprom.bin"), bytes);
  // Everything but 0x100 to 0x17F, and nothing from 0x3000 on.
  std::string expected = bytes;
  expected.replace(0x100, 0x80, 0x80, '\xFF');
  expected.replace(0x3000, 0x1000, 0x1000, '\xFF');
  for (const bool intel : {true, false}) {
    SCOPED_TRACE(intel ? "Intel HEX" : "S-record");
    ASSERT_EQ(Run({"srec_cat", Path("eprom.bin"), "-binary", "-crop", "0", "0x3000", "-exclude",
                   "0x100", "0x180", "-o", Path("eprom.txt"), intel ? "-intel" : "-motorola"}),
              0)
        << Log();
    const std::string text = Slurp(Path("eprom.txt"));
    const ReadResult read = intel ? ReadIntelHex(text, 16384) : ReadSRecord(text, 16384);
    const auto* image = std::get_if<EpromImage>(&read);
    ASSERT_NE(image, nullptr) << Describe(std::get<FormatError>(read));
    EXPECT_TRUE(image->bytes == expected);
  }
}

TEST_F(SrecordTools, AFileForALargerEpromIsRefused) {
  // A 27C256's image offered for a 27C128: the first byte past 16384 is on
  // the line after the first 1024 records of 16 bytes (and the header or
  // address record before them).
  Spit(Path("eprom.bin"), EpromBytes(32768));
  for (const bool intel : {true, false}) {
    SCOPED_TRACE(intel ? "Intel HEX" : "S-record");
    ASSERT_EQ(Run({"srec_cat", Path("eprom.bin"), "-binary", "-o", Path("eprom.txt"),
                   intel ? "-intel" : "-motorola", "-output-block-size=16"}),
              0)
        << Log();
    const std::string text = Slurp(Path("eprom.txt"));
    const ReadResult read = intel ? ReadIntelHex(text, 16384) : ReadSRecord(text, 16384);
    const auto* error = std::get_if<FormatError>(&read);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, (FormatError{1026, FormatFault::kBeyondEprom, {{0, 0x7FFF}}}))
        << Describe(*error);
  }
}

TEST_F(SrecordTools, FilesWrittenHereCompareEqualWithSrecCmp) {
  for (const std::size_t size : kEpromSizes) {
    const std::string bytes = EpromBytes(size);
    Spit(Path("eprom.bin"), bytes);
    std::string changed = bytes;
    changed[size - 1] = static_cast<char>(~changed[size - 1]);
    Spit(Path("changed.bin"), changed);
    Spit(Path("ours.hex"), WriteIntelHex(bytes));
    Spit(Path("ours.s19"), WriteSRecord(bytes, "zevprog"));
    for (const bool intel : {true, false}) {
      SCOPED_TRACE((intel ? "Intel HEX, " : "S-record, ") + std::to_string(size) + " bytes");
      const std::string ours = Path(intel ? "ours.hex" : "ours.s19");
      const std::string format = intel ? "-intel" : "-motorola";
      EXPECT_EQ(Run({"srec_cmp", ours, format, Path("eprom.bin"), "-binary"}), 0) << Log();
      // The comparison can fail: one byte differs at the EPROM's end.
      EXPECT_NE(Run({"srec_cmp", ours, format, Path("changed.bin"), "-binary"}), 0) << Log();
    }
    ASSERT_EQ(Run({"srec_info", Path("ours.s19"), "-motorola"}), 0) << Log();
    EXPECT_NE(Log().find("Header: \"zevprog\""), std::string::npos) << Log();
  }
}

// Written from a base, the addresses are the CPU's: srec_cmp finds the
// bytes there, the 64 KiB boundary of an unaligned base included.
TEST_F(SrecordTools, FilesWrittenFromABaseCompareEqualAtThatOffset) {
  const std::string bytes = EpromBytes(8192);
  Spit(Path("eprom.bin"), bytes);
  for (const char* base : {"0xE000", "0x1F001"}) {
    const std::uint64_t at = std::stoull(base, nullptr, 16);
    Spit(Path("ours.hex"), WriteIntelHex(bytes, at));
    Spit(Path("ours.s19"), WriteSRecord(bytes, "zevprog", at));
    for (const bool intel : {true, false}) {
      SCOPED_TRACE(std::string(intel ? "Intel HEX at " : "S-record at ") + base);
      EXPECT_EQ(
          Run({"srec_cmp", Path(intel ? "ours.hex" : "ours.s19"), intel ? "-intel" : "-motorola",
               Path("eprom.bin"), "-binary", "-offset", base}),
          0)
          << Log();
    }
  }
}

}  // namespace
}  // namespace zev
