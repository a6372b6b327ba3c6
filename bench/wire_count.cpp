/*
 * Adds up the characters each long board operation puts on the line, by direction, from small
 * counts for its single exchanges. The two operators let a total be written as a sum of exchanges,
 * with the per-block one multiplied by the number of blocks. LineSeconds turns a character total
 * into time.
 */
#include "bench/wire_count.h"

#include "device/eprom_types.h"
#include "device/mach_geometry.h"
#include "link/protocol.h"

namespace zev::bench {

namespace {

constexpr int kBitsPerCharacter = 11;
constexpr std::int64_t kChecksum = protocol::kChecksumLength;
constexpr std::int64_t kMachValues = kMachCells;
constexpr std::int64_t kMachBlocks = kMachRows;
// A command and its echo.
constexpr WireCount kEchoed{1, 1};

WireCount operator+(WireCount a, WireCount b) {
  return {a.toBoard + b.toBoard, a.fromBoard + b.fromBoard};
}

WireCount operator*(std::int64_t n, WireCount a) { return {n * a.toBoard, n * a.fromBoard}; }

}  // namespace

WireCount ReadEpromCount(std::int64_t bytes) {
  const WireCount typeDataChecksum{0, 1 + bytes + kChecksum};
  return 2 * kEchoed + typeDataChecksum;
}

WireCount ProgramEpromCount(std::int64_t bytes, int algorithmCharacters) {
  // Integer division drops a partial block: with blocks of 64, 100 bytes count as one.
  const std::int64_t blocks = bytes / static_cast<std::int64_t>(kEpromProgramBlockSize);
  const WireCount typeBlankFurther{0, 3};
  // Data out, checksum back, "O" out, "!" back.
  const WireCount block{static_cast<std::int64_t>(kEpromProgramBlockSize) + 1, kChecksum + 1};
  const WireCount algorithm{0, algorithmCharacters};
  return 2 * kEchoed + typeBlankFurther + blocks * block + algorithm;
}

WireCount ReadMachCount() {
  const WireCount valuesChecksum{0, kMachValues + kChecksum};
  return 2 * kEchoed + valuesChecksum;
}

WireCount ProgramMachCount() {
  const WireCount erasedGoAhead{0, 2};
  const WireCount block{static_cast<std::int64_t>(kMachBlockValues) + 1, kChecksum + 1};
  // The read-back is a full exchange with its own two echoed commands.
  return 2 * kEchoed + erasedGoAhead + kMachBlocks * block + ReadMachCount();
}

double LineSeconds(std::int64_t characters, int baud, double boardSeconds) {
  // Dividing in double keeps the fraction: 960 characters at 9600 baud are 10560 / 9600 = 1.1
  // seconds on the line.
  return static_cast<double>(characters * kBitsPerCharacter) / baud + boardSeconds;
}

}  // namespace zev::bench
