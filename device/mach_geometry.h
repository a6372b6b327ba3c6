// The MACH device as the board sees it: 61 rows of 72 four-bit cells, read
// in one order and programmed in its mirror image, one row to a block; and
// the table of cells a programming run takes from a .MAC file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zev {

constexpr int kMachRows = 61;
constexpr int kMachRowCells = 72;
constexpr std::size_t kMachCells = static_cast<std::size_t>(kMachRows) * kMachRowCells;  // 4392
// A block of a programming run is one row of values.
constexpr std::size_t kMachBlockValues = kMachRowCells;
// The value of an erased cell.
constexpr std::uint8_t kMachErasedValue = 15;

// The programming order runs backwards along the row: P[r][j] = R[r][71 - j].
constexpr int MirrorPosition(int j) { return kMachRowCells - 1 - j; }

// Where position j of row r sits among cells kept 72 to a row.
constexpr std::size_t MachCellIndex(int row, int position) {
  return static_cast<std::size_t>(row) * kMachRowCells + static_cast<std::size_t>(position);
}

// Cells of an image as a programming run takes them, one .MAC body byte
// each. The largest image file written (a converted 130 image, 16384 bytes
// less its 8-byte header) fits whole.
constexpr std::size_t kMachImageCapacity = 16376;
using MachImageTable = std::array<std::uint16_t, kMachImageCapacity>;

}  // namespace zev
