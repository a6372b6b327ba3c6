// The MACH image as a programming run sends and checks it: blocks of 72
// values, each with the checksum the board must echo, and the value the
// board must return at each position of the read-back.
#pragma once

#include <cstddef>
#include <string>

#include "device/board_model.h"
#include "device/mach_geometry.h"

namespace zev::engine {

// Blocks a run may send: 61, and on a 130 board a 62nd when the board asks.
int MachBlockLimit(BoardModel model);

struct MachBlock {
  std::string bytes;     // the 72 values, one byte each, in sending order
  std::string checksum;  // their sum as the board must echo it
};

// Block n (from 1). 130: the even cells from 144 (n - 1) as stored; 131: the
// high four bits of the cells from 72 (n - 1).
MachBlock MachBlockAt(const MachImageTable& table, BoardModel model, int blockNumber);
// The value the board must return at verification position q (0 to 4391):
// 130, the odd cell 2q + 1; 131, the low four bits of cell q.
unsigned MachExpectedValue(const MachImageTable& table, BoardModel model, std::size_t q);
// The sum of the 4392 expected values as the board must report it.
std::string MachFinalChecksum(const MachImageTable& table, BoardModel model);

}  // namespace zev::engine
