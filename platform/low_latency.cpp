#include "platform/low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace zev {

std::optional<int> DeviceSerialSettings::Flags() {
  serial_struct settings{};
  if (::ioctl(fd_, TIOCGSERIAL, &settings) != 0) return std::nullopt;
  return settings.flags;
}

bool DeviceSerialSettings::SetFlags(int flags) {
  // The other settings as the device has them now, so only the flags change.
  serial_struct settings{};
  if (::ioctl(fd_, TIOCGSERIAL, &settings) != 0) return false;
  settings.flags = flags;
  return ::ioctl(fd_, TIOCSSERIAL, &settings) == 0;
}

LowLatency::LowLatency(SerialSettings& settings) : settings_(settings) {
  const std::optional<int> flags = settings_.Flags();
  if (!flags) return;
  if ((*flags & ASYNC_LOW_LATENCY) != 0) {
    active_ = true;
    return;
  }
  active_ = setHere_ = settings_.SetFlags(*flags | ASYNC_LOW_LATENCY);
}

LowLatency::~LowLatency() {
  if (!setHere_) return;
  // Other flags may have changed meanwhile; only this one goes back.
  if (const std::optional<int> flags = settings_.Flags()) {
    settings_.SetFlags(*flags & ~ASYNC_LOW_LATENCY);
  }
}

}  // namespace zev
