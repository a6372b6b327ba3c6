/*
 * Splits the MACH table into what is sent and what must come back. A 130 board gets even cells and
 * returns odd ones; a 131 board gets bits 4 to 7 of a cell and returns bits 0 to 3. Checksums are
 * taken over those same values.
 */
#include "engine/mach_blocks.h"

#include "engine/checksum.h"

namespace zev::engine {

namespace {

constexpr std::size_t kCellsPerBlock130 = 2 * kMachBlockValues;
static_assert(kCellsPerBlock130 * (kMachRows + 1) <= kMachImageCapacity,
              "a 62nd block of a 130 board stays inside the table");

// Cells hold one file byte each; the low byte is what goes on the line, so
// the sum always matches what the board receives.
char ValueSent(std::uint16_t cell, BoardModel model) {
  return static_cast<char>(model == BoardModel::k131 ? (cell >> 4) & 0x0F : cell & 0xFF);
}

}  // namespace

int MachBlockLimit(BoardModel model) {
  return model == BoardModel::k131 ? kMachRows : kMachRows + 1;
}

MachBlock MachBlockAt(const MachImageTable& table, BoardModel model, int blockNumber) {
  // Block numbers start at 1; 0 would wrap to a huge index.
  const auto index = static_cast<std::size_t>(blockNumber - 1);
  // Block 3 starts at cell 144 for a 131 board and at 288 for a 130 board, whose last value is
  // then cell 288 + 2 * 71 = 430.
  const std::size_t first =
      model == BoardModel::k131 ? kMachBlockValues * index : kCellsPerBlock130 * index;
  const std::size_t step = model == BoardModel::k131 ? 1 : 2;
  MachBlock block;
  unsigned long sum = 0;
  for (std::size_t i = 0; i < kMachBlockValues; ++i) {
    const char value = ValueSent(table[first + step * i], model);
    block.bytes += value;
    // Goes through unsigned char because a plain char may be signed, and 0xF0 would then count as
    // -16.
    sum += static_cast<unsigned char>(value);
  }
  block.checksum = ChecksumText(sum);
  return block;
}

unsigned MachExpectedValue(const MachImageTable& table, BoardModel model, std::size_t q) {
  return model == BoardModel::k131 ? table[q] & 0x0Fu : table[2 * q + 1];
}

std::string MachFinalChecksum(const MachImageTable& table, BoardModel model) {
  unsigned long sum = 0;
  for (std::size_t q = 0; q < kMachCells; ++q) sum += MachExpectedValue(table, model, q);
  return ChecksumText(sum);
}

}  // namespace zev::engine
