// Real JEDEC files of a MACH compiler, kept beside the project in
// shared/fixtures/jedec.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/jedec.h"
#include "formats/jedec_conversion.h"
#include "formats/jedec_image.h"
#include "tests/support/jedec_fixtures.h"
#include "tests/support/string_file.h"

namespace zev {
namespace {

using test::StringFile;

namespace fs = std::filesystem;

constexpr std::size_t kHeader = 8;

// The text lines of the file that begin with "L", split here at CR LF on
// their own: these files have one fuse line per text line.
std::vector<std::string> TextLinesWithL(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (text[at] == 'L') lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class JedecFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::JedecFixtureFolder();
    ZEV_SKIP_WITHOUT_FIXTURES(folder_, "shared/fixtures/jedec above the tests");
  }
  std::string Text(const char* name) const { return test::Slurp(*folder_ / name); }

  std::optional<fs::path> folder_;
};

struct Fixture {
  const char* name;
  int fuseLines;
  BoardModel model;
  // Cells worked out from the fixture's lines (comments give the states).
  std::vector<std::pair<int, int>> cells;
  // Bytes of the converted body at these offsets.
  std::vector<std::pair<std::size_t, int>> bytes;
};

const Fixture kFixtures[] = {
    {"M130.JED",
     304,
     BoardModel::k130,
     // Cell 720 (row 10, position 0): state 10 of lines 0, 76, 152, 228 is
     // 1, 1, 1, 1. Cell 1584 (row 22): state 22 is 0, 0, 1, 1. Cells 3744 to
     // 3747: state 0 of lines 72, 148, 224, 300 is 1, 1, 0, 0; cells 3748 to
     // 3751: state 9 is 0, 0, 1, 1.
     {{720, 15}, {1584, 12}, {791, 0}, {3744, 3}, {3747, 3}, {3748, 12}, {3751, 12}},
     // Row 10 at body 1440: 15 programmed as 0x0F, expected back at pair 71.
     {{1440, 0x0F}, {1441, 0x00}, {1582, 0xF0}, {1583, 0x0F}, {7496, 0x03}}},
    {"M131.JED",
     304,
     BoardModel::k131,
     // State 10 of lines 0, 76, 152, 228: 1, 1, 1, 1; state 22: all 0.
     // Cell 3807 (row 52, position 67): state 27 of lines 75, 151, 227, 303
     // is 1, 1, 1, 1.
     {{720, 15}, {1584, 0}, {3744, 3}, {3748, 12}, {3807, 15}},
     {{720, 0xF0}, {791, 0x0F}, {3748, 0x3F}}},
    {"CNTCASE.JED",
     304,
     BoardModel::k131,
     // State 0 of lines 0, 76, 152, 228: 1, 0, 0, 0; state 10: 0, 0, 0, 1;
     // state 0 of lines 72, 148, 224, 300: all 1.
     {{0, 1}, {71, 0}, {720, 8}, {3744, 15}},
     {{0, 0x10}, {71, 0x01}, {720, 0x80}, {791, 0x08}, {3748, 0xFF}}},
};

TEST_F(JedecFixture, MachFilesConvert) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const std::string text = Text(f.name);
    StringFile file(text);
    const FuseLines lines = ReadFuseLines(file);

    const std::vector<std::string> expected = TextLinesWithL(text);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(f.fuseLines));
    ASSERT_EQ(lines.Count(), f.fuseLines);
    for (int n = 0; n < f.fuseLines; ++n) {
      std::string line = expected[n];
      line.resize(70, ' ');
      ASSERT_EQ(lines.Line(n), line) << "fuse line " << n;
    }

    std::array<std::uint16_t, kConvertedCellCount> cells{};
    AnalyseFuses(lines, cells);
    for (auto [cell, value] : f.cells) EXPECT_EQ(cells[cell], value) << "cell " << cell;

    const std::string image = ConvertedMacFile(cells, f.model, MachProtection::kClear);
    ASSERT_EQ(image.size(), f.model == BoardModel::k131 ? 8192U : 16384U);
    EXPECT_EQ(image.substr(0, kHeader), f.model == BoardModel::k131 ? "ZEV131 N" : "ZEV130 N");
    for (auto [offset, value] : f.bytes) {
      EXPECT_EQ(static_cast<unsigned char>(image[kHeader + offset]), value)
          << "body offset " << offset;
    }
    const std::size_t filled = f.model == BoardModel::k131 ? 4400 : 8792;
    EXPECT_EQ(image.substr(filled), std::string(image.size() - filled, '\xFF'));
  }
}

// The pipeline both front ends run: the compiler's file for its own board
// passes every check; for the other board only the device check fails, and
// the file is still written in that board's layout with its protection flag.
TEST_F(JedecFixture, TheConversionCarriesTheChecksForTheBoard) {
  struct Case {
    const char* file;
    BoardModel model;
    MachProtection protection;
    std::size_t size;
    const char* header;
    bool devicePasses;
  };
  const Case kCases[] = {
      {"M130.JED", BoardModel::k130, MachProtection::kClear, 16384, "ZEV130 N", true},
      {"M131.JED", BoardModel::k131, MachProtection::kSet, 8192, "ZEV131 O", true},
      {"M130.JED", BoardModel::k131, MachProtection::kClear, 8192, "ZEV131 N", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    const JedecConversion conversion = ConvertJedec(Text(c.file), c.model, c.protection);
    EXPECT_EQ(conversion.mac.size(), c.size);
    EXPECT_EQ(conversion.mac.substr(0, kHeader), c.header);
    ASSERT_EQ(conversion.checks.size(), 6u);
    for (const JedecCheck& check : conversion.checks) {
      const bool expected = check.kind != JedecCheckKind::kDevice || c.devicePasses;
      EXPECT_EQ(check.passed, expected) << check.Name();
    }
  }
}

TEST_F(JedecFixture, AMach111FileLeavesTheMissingBitsZero) {
  StringFile file(Text("U1.JED"));
  const FuseLines lines = ReadFuseLines(file);
  ASSERT_EQ(lines.Count(), 152);
  std::array<std::uint16_t, kConvertedCellCount> cells{};
  AnalyseFuses(lines, cells);
  // Two groups only: no value has bit 2 or 3.
  for (std::size_t cell = 0; cell < kConvertedCellCount; ++cell) {
    ASSERT_LT(cells[cell], 4) << "cell " << cell;
  }
  // Lines 0 and 1 (and 76 and 77) carry 39 states: rows 39 to 51 get nothing
  // from them.
  for (int row = 39; row < 52; ++row) {
    EXPECT_EQ(cells[row * 72 + 0], 0) << "row " << row;
    EXPECT_EQ(cells[row * 72 + 1], 0) << "row " << row;
  }
  // State 1 of lines 0 and 76 is 1 and 1: row 1, position 0.
  EXPECT_EQ(cells[72], 3);
  // State 0 of lines 72 and 148 is 1 and 1.
  EXPECT_EQ(cells[3744], 3);
}

}  // namespace
}  // namespace zev
