// libFuzzer target: any byte sequence, on any board set-up, must leave the
// model answering, in time order, and able to return to idle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sim/board.h"

namespace {

// Calls abort rather than assert, so a broken rule still ends the run when NDEBUG is defined, and
// libFuzzer reports it as a crash.
void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// Some bits drive two settings at once: a = 64 gives one erase failure and wrong verify position
// 4391, b = 1 gives bad checksum block 1 and silence after P2.
zev::sim::BoardConfig ConfigFrom(std::uint8_t a, std::uint8_t b) {
  using namespace zev::sim;
  BoardConfig config;
  config.model = (a & 1) != 0 ? 131 : 130;
  config.switchWrong = (a & 2) != 0;
  config.baud = (a & 4) != 0 ? 9600 : 0;
  config.epr1 = (a & 8) != 0 ? PatternEprom(EpromType::k27C64) : EpromSocket{};
  config.epr2 = (a & 16) != 0 ? BlankEprom(EpromType::k27C64) : PatternEprom(EpromType::k27C128);
  config.mach = (a & 32) != 0 ? PatternMach() : BlankMach();
  Faults& faults = config.faults;
  faults.badChecksumBlock = b & 3;
  faults.failProgramBlock = (b >> 2) & 3;
  faults.strayReplyAfterBlock = (b >> 4) & 3;
  faults.askBlock62 = (b & 64) != 0;
  faults.lowerCaseChecksums = (b & 128) != 0;
  faults.eraseFailures = (a >> 6) & 3;
  faults.wrongVerifyPosition = (a & 64) != 0 ? 4391 : -1;
  faults.silentAfter = (b & 1) != 0 ? "P2" : "";
  faults.wrongEcho["PM"] = 'x';
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  zev::sim::Board board(ConfigFrom(data[0], data[1]));
  zev::Micros now = 0;
  zev::Micros lastDue = 0;
  auto take = [&] {
    while (const auto due = board.NextOutputDue()) {
      if (*due > now) {
        break;
      }
      Check(*due >= lastDue);
      lastDue = *due;
      board.TakeDue(*due);
    }
  };
  // Even bytes go to the board, odd bytes move the clock on.
  for (std::size_t i = 2; i + 1 < size; i += 2) {
    board.Receive(static_cast<char>(data[i]), now);
    // One step is 0 to 24735 microseconds (255 x 97); a zero byte lets the next byte arrive at the
    // same instant.
    now += data[i + 1] * 97;
    take();
  }
  // A MACH block takes 72 bytes, so in the worst case 72 of these fill a block just begun and the
  // 73rd answers its checksum with a stop.
  for (int i = 0; i < 73; ++i) {
    board.Receive('N', now);
  }
  Check(board.Idle());
  Check(board.Mach().size() == 4392);
  now = board.NextOutputDue().value_or(now) + 1000000000;
  take();
  Check(!board.NextOutputDue());
  return 0;
}
