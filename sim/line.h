// One direction of the serial line: at a given baud rate every character
// takes 11 bit times (start, 8 data, 2 stop), so characters queue behind
// each other; unpaced (baud 0) they pass at once.
#pragma once

#include <cstdint>

#include "platform/time.h"

namespace zev::sim {

struct LineSlot {
  Micros start;  // the character begins to travel
  Micros end;    // it has arrived whole
};

class PacedLine {
 public:
  explicit PacedLine(int baud);
  // The slot of a character that is ready to go at `ready`: it starts then,
  // or when the character before it has finished, whichever is later.
  LineSlot Next(Micros ready);

 private:
  // Time of k back-to-back characters, rounded up; exact over long runs.
  Micros Span(std::int64_t k) const;

  int baud_;
  Micros anchor_ = 0;       // start of the current run of back-to-back characters
  std::int64_t count_ = 0;  // characters in that run so far
};

// A USB-serial adapter's latency timer, which hands what it has received to
// the host at each tick of `tick` (0: at once): the last tick by `now`, up
// to which bytes are delivered, and the tick that delivers a byte out at `at`.
Micros LastTick(Micros now, Micros tick);
Micros DeliveryTick(Micros at, Micros tick);

}  // namespace zev::sim
