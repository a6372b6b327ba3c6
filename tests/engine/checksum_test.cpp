/*
 * Checks how a checksum is written as text and how the board's digits are compared with the
 * engine's own.
 */
#include "engine/checksum.h"

#include <gtest/gtest.h>

namespace zev::engine {
namespace {

TEST(ChecksumText, FourUpperCaseDigitsOfTheLow16Bits) {
  EXPECT_EQ(ChecksumText(58), "003A");
  // 1119960 is 0x1116D8: the part above 16 bits is dropped and 16D8 stays.
  EXPECT_EQ(ChecksumText(1119960), "16D8");
  EXPECT_EQ(ChecksumText(16320), "3FC0");
}

TEST(SameReadingChecksum, TheSameDigitsInEitherCaseAgree) {
  struct Case {
    const char* board;
    const char* own;
    bool same;
  };
  // Letter case is ignored, but a missing or an extra digit makes the readings differ.
  const Case kCases[] = {
      {"C000", "C000", true}, {"c0ab", "C0AB", true},   {"BFDC", "C000", false},
      {"C00", "C000", false}, {"C0000", "C000", false}, {"\x1b]0;", "C000", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.board);
    EXPECT_EQ(SameReadingChecksum(c.board, c.own), c.same);
  }
}

}  // namespace
}  // namespace zev::engine
