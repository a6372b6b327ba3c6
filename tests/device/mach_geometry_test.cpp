#include "device/mach_geometry.h"

#include <gtest/gtest.h>

namespace zev {
namespace {

TEST(MachGeometry, SixtyOneRowsOfSeventyTwoMirroredByRow) {
  EXPECT_EQ(kMachCells, 4392u);
  // Position 0 is programmed from the read order's position 71 and back.
  EXPECT_EQ(MirrorPosition(0), 71);
  EXPECT_EQ(MirrorPosition(71), 0);
  EXPECT_EQ(MirrorPosition(35), 36);
  EXPECT_EQ(MachCellIndex(0, 0), 0u);
  EXPECT_EQ(MachCellIndex(1, 0), 72u);
  EXPECT_EQ(MachCellIndex(60, 71), 4391u);
  // A converted 130 file is 16384 bytes, 8 of them the header.
  EXPECT_EQ(kMachImageCapacity, 16384u - 8);
}

}  // namespace
}  // namespace zev
