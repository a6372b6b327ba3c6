#include "sim/line.h"

#include <algorithm>

namespace zev::sim {

namespace {
constexpr std::int64_t kBitsPerCharacter = 11;
}

PacedLine::PacedLine(int baud) : baud_(std::max(baud, 0)) {}

Micros PacedLine::Span(std::int64_t k) const {
  if (baud_ == 0) {
    return 0;
  }
  const std::int64_t bits = k * kBitsPerCharacter * kMicrosPerSecond;
  return (bits + baud_ - 1) / baud_;
}

LineSlot PacedLine::Next(Micros ready) {
  // A line that has fallen idle by `ready` starts a new run there, so rounding
  // never accumulates across gaps and no character overtakes another.
  if (count_ == 0 || ready >= anchor_ + Span(count_)) {
    anchor_ = ready;
    count_ = 0;
  }
  const LineSlot slot{anchor_ + Span(count_), anchor_ + Span(count_ + 1)};
  ++count_;
  return slot;
}

Micros LastTick(Micros now, Micros tick) {
  if (tick <= 0) {
    return now;
  }
  return now - (now % tick + tick) % tick;
}

Micros DeliveryTick(Micros at, Micros tick) {
  const Micros last = LastTick(at, tick);
  return last == at ? at : last + tick;
}

}  // namespace zev::sim
