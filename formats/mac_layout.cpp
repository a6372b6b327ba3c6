/*
 * Turns device values into a .MAC file held as one string. MacFileOfReading first makes a cell of
 * each value, in the form the board model asks for, and then joins a header to the matching body.
 * Both body builders start from a buffer of filler and overwrite its front row by row, joining
 * each cell with its mirror in the same row.
 */
#include "formats/mac_layout.h"

namespace zev {

namespace {

char Byte(unsigned value) { return static_cast<char>(value & 0xFFU); }

}  // namespace

char MacProtectionFlag(MachProtection protection) {
  return protection == MachProtection::kSet ? 'O' : 'N';
}

std::string MacHeader131(MachProtection protection) {
  return std::string("ZEV131 ") + MacProtectionFlag(protection);
}

std::uint16_t ReadOrderCell(std::span<const std::uint16_t> cells, int row, int position) {
  return cells[MachCellIndex(row, position)];
}

std::uint16_t ProgrammingOrderCell(std::span<const std::uint16_t> cells, int row, int position) {
  return cells[MachCellIndex(row, MirrorPosition(position))];
}

std::uint16_t MachReadCell(int value, BoardModel model) {
  return model == BoardModel::k131 ? static_cast<std::uint16_t>(value) : ComplementedForm(value);
}

std::string Build130Body(std::span<const std::uint16_t> cells) {
  std::string body(kMac130BodySize, '\xFF');
  for (int r = 0; r < kMachRows; ++r) {
    for (int j = 0; j < kMachRowCells; ++j) {
      const std::size_t pair = 2 * MachCellIndex(r, j);
      body[pair] = Byte(ProgrammingOrderCell(cells, r, j));
      // The low nibble of the complemented form is the plain value: 6 is kept as 0x96, and the
      // mask gives 6 again.
      body[pair + 1] = Byte(ReadOrderCell(cells, r, j) & 15U);
    }
  }
  return body;
}

std::string Build131Body(std::span<const std::uint16_t> cells) {
  std::string body(kMac131BodySize, '\0');
  for (int r = 0; r < kMachRows; ++r) {
    for (int j = 0; j < kMachRowCells; ++j) {
      const unsigned programmed = ProgrammingOrderCell(cells, r, j) & 15U;
      const unsigned expected = ReadOrderCell(cells, r, j) & 15U;
      // Programmed 3 and expected 12 give 0x3C.
      body[MachCellIndex(r, j)] = Byte(programmed * 16 + expected);
    }
  }
  return body;
}

std::string MacFileOfReading(std::span<const std::uint8_t> values, BoardModel model,
                             MachProtection protection) {
  std::vector<std::uint16_t> cells(kMachCells);
  // Indexed without a check, so values must hold at least kMachCells entries.
  for (std::size_t q = 0; q < kMachCells; ++q) cells[q] = MachReadCell(values[q], model);
  if (model == BoardModel::k131) return MacHeader131(protection) + Build131Body(cells);
  return std::string(kMacHeader130) + Build130Body(cells);
}

}  // namespace zev
