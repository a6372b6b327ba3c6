// Low latency on a local serial device: USB adapters of the ftdi_sio kind
// hand short replies to the host only when their latency timer runs out
// (16 ms by default), twice a block of this protocol; with the kernel's
// ASYNC_LOW_LATENCY flag the driver sets the timer to 1 ms. An ordinary
// user may set the flag. Devices without the kernel's serial settings (a
// pseudo-terminal) or that refuse it are used as they are.
#pragma once

#include <optional>

namespace zev {

// The kernel's serial settings of one device (TIOCGSERIAL, TIOCSSERIAL): the
// seam through which the request is made.
class SerialSettings {
 public:
  virtual ~SerialSettings() = default;
  // The device's ASYNC_* flags; nullopt where it has no such settings.
  virtual std::optional<int> Flags() = 0;
  // Whether the device took these flags.
  virtual bool SetFlags(int flags) = 0;
};

// The settings of an open descriptor.
class DeviceSerialSettings : public SerialSettings {
 public:
  explicit DeviceSerialSettings(int fd) : fd_(fd) {}
  std::optional<int> Flags() override;
  bool SetFlags(int flags) override;

 private:
  int fd_;
};

// Asks for low latency while it lives and then puts the flag back as it was.
class LowLatency {
 public:
  explicit LowLatency(SerialSettings& settings);
  ~LowLatency();
  LowLatency(const LowLatency&) = delete;
  LowLatency& operator=(const LowLatency&) = delete;

  // Whether the device runs with low latency now.
  bool Active() const { return active_; }

 private:
  SerialSettings& settings_;
  bool active_ = false;
  bool setHere_ = false;  // the flag was off before: clear it again at the end
};

}  // namespace zev
