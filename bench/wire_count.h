// The characters each long operation puts on the line, counted from its
// exchanges, and the least time a paced line needs to carry them.
#pragma once

#include <cstdint>

namespace zev::bench {

struct WireCount {
  std::int64_t toBoard = 0;
  std::int64_t fromBoard = 0;
  std::int64_t Total() const { return toBoard + fromBoard; }
  bool operator==(const WireCount&) const = default;
};

// Reading an EPROM of `bytes`: "L", "1" and their echoes, the type
// character, the data, the checksum.
WireCount ReadEpromCount(std::int64_t bytes);

// Programming an EPROM of `bytes` in 64-byte blocks: the "P", "2" handshake
// with type, blank test and one more character, then per block the data,
// its checksum, "O" and "!"; the board names its algorithm in
// `algorithmCharacters` before the first "!".
WireCount ProgramEpromCount(std::int64_t bytes, int algorithmCharacters);

// Reading the MACH: "L", "M", their echoes, 4392 values and the checksum.
WireCount ReadMachCount();

// Programming and verifying the MACH on a 130 board that erases at the first
// attempt: "P", "M", their echoes, the erase result and the go-ahead, 61
// blocks of 72 values each with checksum, "O" and reply, then the read-back.
WireCount ProgramMachCount();

// Seconds that `characters` take at `baud` (11 bits each: start, 8 data,
// 2 stop), plus the time the board itself works.
double LineSeconds(std::int64_t characters, int baud, double boardSeconds);

}  // namespace zev::bench
