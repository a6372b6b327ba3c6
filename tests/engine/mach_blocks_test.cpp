/*
 * Checks the calculations behind a MACH transfer: the 72 bytes and checksum of a numbered block,
 * the value expected at a read-back position, and the sum over those positions. Tables filled with
 * one value show the arithmetic, while a table of its own indexes shows which cells are taken. On
 * a 130 board the even cells are sent and the odd ones compared; on a 131 board one cell serves
 * both, its high four bits sent and its low four compared.
 */
#include "engine/mach_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zev::test {
namespace {

using engine::MachBlock;
using engine::MachBlockAt;
using engine::MachExpectedValue;
using engine::MachFinalChecksum;

MachImageTable Filled(std::uint16_t value) {
  MachImageTable table;
  table.fill(value);
  return table;
}

// Cell i holds its own index's low byte, so every cell can be told apart.
MachImageTable Indexed() {
  MachImageTable table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint16_t>(i & 0xFF);
  return table;
}

TEST(MachBlock, ChecksumsWorkedOutByHand) {
  struct Case {
    const char* name;
    std::uint16_t cell;
    BoardModel model;
    char byteSent;
    const char* checksum;
  };
  const Case kCases[] = {
      // 72 x 255 = 18360 = 0x47B8.
      {"130 block of 255", 255, BoardModel::k130, '\xFF', "47B8"},
      // The high four bits of 255 are 15; 72 x 15 = 1080 = 0x0438.
      {"131 block of 15", 255, BoardModel::k131, '\x0F', "0438"},
      {"130 block of zeros", 0, BoardModel::k130, '\0', "0000"},
      {"131 block of zeros", 0, BoardModel::k131, '\0', "0000"},
      // 72 x 10 = 720 = 0x02D0: only the high four bits of 0xA5 go out.
      {"131 block of 0xA5", 0xA5, BoardModel::k131, '\x0A', "02D0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const MachBlock block = MachBlockAt(Filled(c.cell), c.model, 1);
    EXPECT_EQ(block.bytes, std::string(72, c.byteSent));
    EXPECT_EQ(block.checksum, c.checksum);
  }
}

TEST(MachBlock, TakesTheVariantsCellsInOrder) {
  const MachImageTable table = Indexed();
  struct Case {
    const char* name;
    BoardModel model;
    int blockNumber;
    std::size_t firstCell;
    std::size_t step;
  };
  // Blocks count from 1, so the first cell is (block - 1) x 72 x step: block 61 starts at 60 x 144
  // = 8640 on a 130 board and at 60 x 72 = 4320 on a 131 board.
  const Case kCases[] = {
      {"130 first block: even cells from 0", BoardModel::k130, 1, 0, 2},
      {"130 second block", BoardModel::k130, 2, 144, 2},
      {"130 block 61 ends at cell 8782", BoardModel::k130, 61, 8640, 2},
      {"130 block 62: cells 8784 to 8926", BoardModel::k130, 62, 8784, 2},
      {"131 first block: cells 0 to 71", BoardModel::k131, 1, 0, 1},
      {"131 block 61 ends at cell 4391", BoardModel::k131, 61, 4320, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const MachBlock block = MachBlockAt(table, c.model, c.blockNumber);
    ASSERT_EQ(block.bytes.size(), 72u);
    for (std::size_t j = 0; j < 72; ++j) {
      const std::size_t cell = c.firstCell + c.step * j;
      const int expected = c.model == BoardModel::k131 ? (cell & 0xFF) >> 4 : cell & 0xFF;
      // The cast keeps bytes above 127 from turning negative where char is signed; block 2 of a
      // 130 board starts with 144.
      ASSERT_EQ(static_cast<unsigned char>(block.bytes[j]), expected) << "value " << j;
    }
  }
}

TEST(MachExpected, OddCellsOn130AndLowBitsOn131) {
  MachImageTable table = Filled(0);
  table[0] = 0xA5;
  table[1] = 0x07;
  table[8783] = 0x0C;
  EXPECT_EQ(MachExpectedValue(table, BoardModel::k130, 0), 0x07u);  // cell 1, not cell 0
  // Position p on a 130 board is compared with cell 2p + 1, so the last position, 4391, uses cell
  // 8783.
  EXPECT_EQ(MachExpectedValue(table, BoardModel::k130, 4391), 0x0Cu);
  EXPECT_EQ(MachExpectedValue(table, BoardModel::k131, 0), 5u);  // 0xA5 is checked as 5
  EXPECT_EQ(MachExpectedValue(table, BoardModel::k131, 1), 7u);
}

TEST(MachFinalChecksum, SumsTheComparedValues) {
  // 4392 x 255 = 1119960 = 0x1116D8; 4392 x 15 = 65880 = 0x10158.
  EXPECT_EQ(MachFinalChecksum(Filled(255), BoardModel::k130), "16D8");
  EXPECT_EQ(MachFinalChecksum(Filled(255), BoardModel::k131), "0158");
  // On a 130 board only the odd cells count: 4392 x 3 = 13176 = 0x3378.
  MachImageTable table;
  // The table runs on past cell 8783, and the odd cells there hold 3 too: the expected sum comes
  // out only if counting stops after 4392 values.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = i % 2 ? 3 : 200;
  EXPECT_EQ(MachFinalChecksum(table, BoardModel::k130), "3378");
}

}  // namespace
}  // namespace zev::test
