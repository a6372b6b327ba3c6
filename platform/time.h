// Time as the program sees it: a monotonic count of microseconds, and the
// tick of the PC clock (1/18.2 s) in which tone durations are given.
#pragma once

#include <cstdint>

namespace zev {

using Micros = std::int64_t;

constexpr Micros kMicrosPerMilli = 1000;
constexpr Micros kMicrosPerSecond = 1000000;
// One tick of the PC timer, 1/18.2 s.
constexpr Micros kMicrosPerTick = 54945;

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time, for every wait and every measured duration.
  virtual Micros Now() const = 0;
  // The time of day in seconds since midnight.
  virtual double SecondsSinceMidnight() const = 0;
};

}  // namespace zev
