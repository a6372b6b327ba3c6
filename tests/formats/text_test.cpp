/*
 * Pins the number and letter helpers: a non-negative number gets a blank where the minus sign
 * would stand, and é passes through unchanged.
 */
#include "formats/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace zev {
namespace {

TEST(Formats, NumbersAndLetters) {
  EXPECT_EQ(NumberText(1), " 1 ");
  EXPECT_EQ(NumberText(128), " 128 ");
  EXPECT_EQ(NumberText(-3), "-3 ");
  EXPECT_EQ(NumberText(LONG_MIN), "-9223372036854775808 ");
  EXPECT_EQ(RightAligned(7, 4), "   7");
  EXPECT_EQ(RightAligned(4392, 4), "4392");
  EXPECT_EQ(UpperAscii("abc é z"), "ABC é Z");
}

}  // namespace
}  // namespace zev
