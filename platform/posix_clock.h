// The machine's clocks: a monotonic one for every wait, and local time of day.
#pragma once

#include "platform/time.h"

namespace zev {

class PosixClock : public Clock {
 public:
  Micros Now() const override;
  double SecondsSinceMidnight() const override;
};

}  // namespace zev
