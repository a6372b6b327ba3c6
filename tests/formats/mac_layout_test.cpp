/*
 * Checks the byte layout of the MAC files for the two boards, 130 and 131. A reading is 61 rows of
 * 72 cells; MachReadCell gives a cell its board's form, Build130Body and Build131Body spread the
 * cells over the body, and MacFileOfReading puts header and body together. Both bodies hold a
 * cell's value twice, once at its own place and once mirrored within its row: the 130 body in
 * separate bytes, the 131 body in the two nibbles of a byte.
 */
#include "formats/mac_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace zev {
namespace {

constexpr std::size_t kCells = 4392;

std::vector<std::uint16_t> Cells(std::uint16_t value) {
  return std::vector<std::uint16_t>(kCells, value);
}

TEST(MacHeader, CarriesTheVariantAndTheProtectionFlag) {
  EXPECT_EQ(kMacHeader130, "ZEV130 N");
  EXPECT_EQ(MacHeader131(MachProtection::kSet), "ZEV131 O");
  EXPECT_EQ(MacHeader131(MachProtection::kClear), "ZEV131 N");
}

TEST(MachCells, TheReadingKeepsTheComplementedFormOnlyForThe130Layout) {
  struct Case {
    int value;
    BoardModel model;
    std::uint16_t cell;
  };
  // On the 130 the high nibble is 15 minus the value: 5 gives 10 and 5, so 0xA5.
  const Case kCases[] = {{0, BoardModel::k130, 0xF0},  {5, BoardModel::k130, 0xA5},
                         {15, BoardModel::k130, 0x0F}, {9, BoardModel::k130, 0x69},
                         {0, BoardModel::k131, 0},     {5, BoardModel::k131, 5},
                         {15, BoardModel::k131, 15}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.model == BoardModel::k131 ? " on 131" : " on 130"));
    EXPECT_EQ(MachReadCell(c.value, c.model), c.cell);
  }
}

TEST(Mac130Body, AllZeroIsPairsF000ThenFiller) {
  const std::string body = Build130Body(Cells(0xF0));  // value 0, complemented
  ASSERT_EQ(body.size(), 9000u);
  for (std::size_t pair = 0; pair < kCells; ++pair) {
    // The length is given because the zero byte would otherwise end the literal.
    ASSERT_EQ(body.substr(2 * pair, 2), std::string("\xF0\x00", 2)) << "pair " << pair;
  }
  // The 4392 pairs take 8784 bytes, and the remaining 216 of the 9000 are filler.
  EXPECT_EQ(body.substr(8784), std::string(216, '\xFF'));
}

TEST(Mac130Body, AValueLandsFirstAtTheMirroredPairAndSecondAtItsOwn) {
  // Row 3 position 10 reads 0, every other cell 15 (0x0F in both forms).
  std::vector<std::uint16_t> cells = Cells(0x0F);
  cells[3 * 72 + 10] = 0xF0;
  const std::string body = Build130Body(cells);
  ASSERT_EQ(body.size(), 9000u);
  // These come to byte 432 + 122 = 554 and byte 432 + 21 = 453, both inside row 3's 144 bytes.
  const std::size_t mirroredFirst = 144 * 3 + 2 * 61;  // pair 71 - 10
  const std::size_t ownSecond = 144 * 3 + 2 * 10 + 1;
  for (std::size_t i = 0; i < 8784; ++i) {
    const char expected = i == mirroredFirst ? '\xF0' : i == ownSecond ? '\x00' : '\x0F';
    ASSERT_EQ(body[i], expected) << "body byte " << i;
  }
  EXPECT_EQ(body.substr(8784), std::string(216, '\xFF'));
}

TEST(Mac131Body, AllZeroIsZeroToTheEnd) {
  EXPECT_EQ(Build131Body(Cells(0)), std::string(8184, '\0'));
}

TEST(Mac131Body, ARowCountingUpIsMirroredInTheHighNibble) {
  std::vector<std::uint16_t> cells = Cells(0);
  constexpr int kRow = 5;
  for (int j = 0; j < 72; ++j) cells[kRow * 72 + j] = static_cast<std::uint16_t>(j % 16);
  const std::string body = Build131Body(cells);
  ASSERT_EQ(body.size(), 8184u);
  for (int j = 0; j < 72; ++j) {
    // The value of cell 71 - j goes into the high nibble, that of cell j into the low one. At
    // position 8 these are 63 mod 16 = 15 and 8, so 0xF8.
    const int expected = ((71 - j) % 16) * 16 + j % 16;
    EXPECT_EQ(static_cast<unsigned char>(body[kRow * 72 + j]), expected) << "position " << j;
  }
  // Worked out by hand: position 0 programs 71 mod 16 = 7 and reads 0; position 71 the reverse.
  EXPECT_EQ(body[kRow * 72 + 0], '\x70');
  EXPECT_EQ(body[kRow * 72 + 71], '\x07');
  EXPECT_EQ(body[kRow * 72 + 8], '\xF8');
  EXPECT_EQ(body.substr(0, kRow * 72), std::string(kRow * 72, '\0'));
  EXPECT_EQ(body.substr(kRow * 72 + 72), std::string(8184 - kRow * 72 - 72, '\0'));
}

TEST(Mac131Body, ValueFifteenAtAnEndOfTheRowShowsInBothNibbles) {
  std::vector<std::uint16_t> cells = Cells(0);
  cells[60 * 72 + 71] = 15;  // last row, last position
  const std::string body = Build131Body(cells);
  EXPECT_EQ(body[60 * 72 + 0], '\xF0');
  EXPECT_EQ(body[60 * 72 + 71], '\x0F');
  // Byte 4392 is the first after the 61 rows, and it stays zero.
  EXPECT_EQ(body[4392], '\0');
}

TEST(MacFileOfReading, IsWrittenInTheBoardsLayout) {
  const std::vector<std::uint8_t> zeros(4392, 0);
  // The protection asked for here does not show on the 130, whose header keeps its N; on the 131
  // it gives the O.
  const std::string mac130 = MacFileOfReading(zeros, BoardModel::k130, MachProtection::kSet);
  ASSERT_EQ(mac130.size(), 9008u);
  EXPECT_EQ(mac130.substr(0, 10), std::string("ZEV130 N\xF0\x00", 10));
  EXPECT_EQ(mac130.substr(8792), std::string(216, '\xFF'));
  const std::string mac131 = MacFileOfReading(zeros, BoardModel::k131, MachProtection::kSet);
  ASSERT_EQ(mac131.size(), 8192u);
  EXPECT_EQ(mac131.substr(0, 8), "ZEV131 O");
  EXPECT_EQ(mac131.substr(8), std::string(8184, '\x00'));
}

}  // namespace
}  // namespace zev
