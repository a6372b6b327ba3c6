/*
 * Reads the monotonic clock in whole microseconds, and the wall clock as local seconds since
 * midnight.
 */
#include "platform/posix_clock.h"

#include <ctime>

namespace zev {

Micros PosixClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Micros>(now.tv_sec) * kMicrosPerSecond + now.tv_nsec / 1000;
}

double PosixClock::SecondsSinceMidnight() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // 02:30:15 gives 7200 + 1800 + 15 = 9015, plus the fraction.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace zev
