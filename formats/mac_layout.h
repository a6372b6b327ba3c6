// The .MAC image layouts: the 8-byte headers, the complemented programming
// byte, the two orders of a row (read and programming, mirror images) and the
// 130 and 131 bodies built from cells held in read order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/board_model.h"
#include "device/mach_geometry.h"

namespace zev {

constexpr std::string_view kMacHeader130 = "ZEV130 N";
constexpr std::size_t kMacHeaderSize = 8;
// Body sizes as the device reading writes them: rows, then filler.
constexpr std::size_t kMac130BodySize = 9000;
constexpr std::size_t kMac131BodySize = 8184;

// The header's last byte: "O" for a set protection, "N" otherwise.
char MacProtectionFlag(MachProtection protection);
// "ZEV131 " and the protection flag.
std::string MacHeader131(MachProtection protection);

// The high nibble is the one's complement of the low nibble v (0 to 15).
constexpr std::uint8_t ComplementedForm(int v) {
  return static_cast<std::uint8_t>((15 - v) * 16 + v);
}

// Cells of an image held in read order, 72 to a row.
std::uint16_t ReadOrderCell(std::span<const std::uint16_t> cells, int row, int position);
std::uint16_t ProgrammingOrderCell(std::span<const std::uint16_t> cells, int row, int position);

// The cell a device value read from the board is kept as: the complemented
// form for the 130 layout, the value itself for the 131 layout.
std::uint16_t MachReadCell(int value, BoardModel model);

// Bodies from 4392 cells in read order, as the reading keeps them. 130: each
// cell already in complemented form; pair j of a row is the programming cell
// at j, then the read-order value at j; 216 bytes 0xFF behind. 131: byte j of
// a row is P[r][j] * 16 + R[r][j]; 3792 bytes 0x00 behind.
std::string Build130Body(std::span<const std::uint16_t> cells);
std::string Build131Body(std::span<const std::uint16_t> cells);

// The whole .MAC file of the 4392 values a reading took from the device, in
// the board's layout; a 130 file is always flagged "N".
std::string MacFileOfReading(std::span<const std::uint8_t> values, BoardModel model,
                             MachProtection protection);

}  // namespace zev
