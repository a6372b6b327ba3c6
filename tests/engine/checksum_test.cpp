#include "engine/checksum.h"

#include <gtest/gtest.h>

namespace zev::engine {
namespace {

TEST(ChecksumText, FourUpperCaseDigitsOfTheLow16Bits) {
  EXPECT_EQ(ChecksumText(58), "003A");
  EXPECT_EQ(ChecksumText(1119960), "16D8");
  EXPECT_EQ(ChecksumText(16320), "3FC0");
}

}  // namespace
}  // namespace zev::engine
