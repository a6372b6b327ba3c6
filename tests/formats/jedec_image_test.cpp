/*
 * Checks the byte layout that ConvertedMacFile builds from a table of cell values, for both board
 * models, and the output name derived from a JEDEC name. The layout tests go through a helper that
 * turns a short list of cells into a full table, then compare single bytes of the returned string.
 * Two tests walk an image with no fuse set from header to final fill, which pins down the sizes
 * and the constant bytes. A table of cases then sets a few cells and looks for each value at its
 * own position and at the mirrored one.
 */
#include "formats/jedec_image.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace zev {
namespace {

constexpr std::size_t kHeader = 8;

// Plain char may be signed, so without the cast a byte such as 0xF0 could compare as a negative
// number. at() throws on an offset past the end, so a short image fails the test instead of
// reading stray memory.
int At(const std::string& file, std::size_t offset) {
  return static_cast<unsigned char>(file.at(offset));
}

// Cells not listed stay 0, and a cell listed twice keeps its last value. The index is unchecked,
// so it must lie from 0 to kConvertedCellCount - 1.
std::string File(const std::vector<std::pair<int, int>>& cells, BoardModel model,
                 MachProtection protection = MachProtection::kClear) {
  std::array<std::uint16_t, kConvertedCellCount> table{};
  for (auto [cell, value] : cells) table[cell] = static_cast<std::uint16_t>(value);
  return ConvertedMacFile(table, model, protection);
}

TEST(ConvertedMacFile, HeaderNamesTheBoardAndTheProtection) {
  struct Case {
    BoardModel model;
    MachProtection protection;
    const char* header;
  };
  const Case kCases[] = {{BoardModel::k130, MachProtection::kClear, "ZEV130 N"},
                         {BoardModel::k130, MachProtection::kSet, "ZEV130 O"},
                         {BoardModel::k131, MachProtection::kClear, "ZEV131 N"},
                         {BoardModel::k131, MachProtection::kSet, "ZEV131 O"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(File({}, c.model, c.protection).substr(0, kHeader), c.header);
  }
}

TEST(ConvertedMacFile, NoFuseAtAllOn130) {
  const std::string file = File({}, BoardModel::k130);
  ASSERT_EQ(file.size(), 16384U);
  std::size_t at = kHeader;
  // Rows 0 to 51: 0 in complemented form, then the expected 0.
  for (int pair = 0; pair < 52 * 72; ++pair, at += 2) {
    // ASSERT ends the test at the first wrong byte; EXPECT could report thousands after a single
    // shift.
    ASSERT_EQ(At(file, at), 0xF0) << at;
    ASSERT_EQ(At(file, at + 1), 0x00) << at;
  }
  // Rows 52 to 60: four cells of 15, 64 plain zeros, four cells of 15.
  for (int row = 52; row <= 60; ++row) {
    for (int j = 0; j < 72; ++j, at += 2) {
      const int expected = (j < 4 || j >= 68) ? 0x0F : 0x00;
      ASSERT_EQ(At(file, at), expected) << "row " << row << " position " << j;
      ASSERT_EQ(At(file, at + 1), expected) << "row " << row << " position " << j;
    }
  }
  // 8 header bytes plus 61 rows of 72 two-byte pairs: 8 + 61 * 144 = 8792.
  ASSERT_EQ(at, 8792U);
  for (; at < file.size(); ++at) ASSERT_EQ(At(file, at), 0xFF) << at;
}

TEST(ConvertedMacFile, NoFuseAtAllOn131) {
  const std::string file = File({}, BoardModel::k131);
  ASSERT_EQ(file.size(), 8192U);
  std::size_t at = kHeader;
  // Here one byte holds both values, the programmed one in the high nibble and the expected one in
  // the low, with no complement: an empty cell gives 0x00, not 0xF0.
  for (; at < kHeader + 3744; ++at) ASSERT_EQ(At(file, at), 0x00) << at;
  for (int row = 52; row <= 60; ++row) {
    for (int j = 0; j < 72; ++j, ++at) {
      ASSERT_EQ(At(file, at), (j < 4 || j >= 68) ? 0xFF : 0x00)
          << "row " << row << " position " << j;
    }
  }
  // One byte per position halves the rows: 8 + 61 * 72 = 4400.
  ASSERT_EQ(at, 4400U);
  for (; at < file.size(); ++at) ASSERT_EQ(At(file, at), 0xFF) << at;
}

TEST(ConvertedMacFile, PutsEachCellAtItsPlaceAndItsMirror) {
  // Offsets count from the end of the header, so they follow straight from row and position.
  struct Byte {
    std::size_t bodyOffset;
    int value;
  };
  struct Case {
    const char* name;
    BoardModel model;
    std::vector<std::pair<int, int>> cells;
    std::vector<Byte> bytes;
  };
  // Position p is mirrored at 71 - p. In rows 0 to 51 on the 130, the programmed byte has the
  // value in its low nibble and the complement in its high one: 7 gives 0x87.
  const Case kCases[] = {
      // Cell 0 = 1: programmed 0xE1 at pair 0, expected back at pair 71.
      {"cell 0 on 130",
       BoardModel::k130,
       {{0, 1}},
       {{0, 0xE1}, {1, 0x00}, {142, 0xF0}, {143, 0x01}}},
      {"cell 0 on 131", BoardModel::k131, {{0, 1}}, {{0, 0x10}, {71, 0x01}, {1, 0x00}}},
      // Row 3 position 10 = 7: pair 10 at 144 * 3 + 20, its mirror pair 61.
      {"row 3 on 130",
       BoardModel::k130,
       {{3 * 72 + 10, 7}},
       {{452, 0x87}, {453, 0x00}, {554, 0xF0}, {555, 0x07}}},
      {"row 3 on 131", BoardModel::k131, {{3 * 72 + 10, 7}}, {{226, 0x70}, {277, 0x07}}},
      // Group 0 is row 52 (body 7488 / 3744): cell 3744 at position 4,
      // cell 3807 at position 67; both in plain form on 130.
      {"row 52 on 130",
       BoardModel::k130,
       {{3744, 5}, {3807, 9}},
       {{7494, 0x0F},
        {7495, 0x0F},
        {7496, 0x05},
        {7497, 0x09},
        {7622, 0x09},
        {7623, 0x05},
        {7624, 0x0F},
        {7625, 0x0F}}},
      {"row 52 on 131",
       BoardModel::k131,
       {{3744, 5}, {3807, 9}},
       {{3747, 0xFF}, {3748, 0x59}, {3811, 0x95}, {3812, 0xFF}}},
      // Group 8 is row 60 (body 8640 / 4320): cells 4256 and 4319.
      {"row 60 on 130",
       BoardModel::k130,
       {{4256, 3}, {4319, 15}},
       {{8648, 0x03},
        {8649, 0x0F},
        {8774, 0x0F},
        {8775, 0x03},
        {8782, 0x0F},
        {8783, 0x0F},
        {8784, 0xFF}}},
      {"row 60 on 131",
       BoardModel::k131,
       {{4256, 3}, {4319, 15}},
       {{4324, 0x3F}, {4387, 0xF3}, {4392, 0xFF}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string file = File(c.cells, c.model);
    for (const Byte& b : c.bytes) {
      EXPECT_EQ(At(file, kHeader + b.bodyOffset), b.value) << "body offset " << b.bodyOffset;
    }
  }
}

TEST(ConvertedImageName, IsTheNameUpToItsFirstPointWithMac) {
  struct Case {
    const char* jedec;
    const char* image;
  };
  // The stem keeps its case while the new ending is upper case, and a name without a point is kept
  // whole.
  const Case kCases[] = {{"TEST.JED", "TEST.MAC"},
                         {"A.B.JED", "A.MAC"},
                         {"NOPOINT", "NOPOINT.MAC"},
                         {"test.jed", "test.MAC"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.jedec);
    EXPECT_EQ(ConvertedImageName(c.jedec), c.image);
  }
}

}  // namespace
}  // namespace zev
