// The board's serial port on a POSIX terminal device: raw 9600 8N2 with DTR
// and RTS raised, the DSR/CTS waits where the device has modem lines, and the
// 32767-byte receive ring that the event loop fills whenever data arrives.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/polled_link.h"
#include "platform/receive_ring.h"
#include "platform/time.h"
#include "platform/unique_fd.h"
#include "platform/waiter.h"

namespace zev {

class PosixSerialPort : public PolledLink {
 public:
  // Raises RuntimeFailure 68 (no such device, not a terminal, in use by
  // another program), 70 (no permission) or 24 (DSR never came). `name` is the port as the operator
  // knows it ("COM2"), for reports.
  PosixSerialPort(const std::string& device, const std::string& name, const Clock& clock,
                  Waiter& waiter, SerialWatch* watch);
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;
  ~PosixSerialPort() override;

  void Write(std::string_view bytes) override;
  std::size_t BytesWaiting() override;
  std::string Read(std::size_t n) override;
  bool LineLost() const override { return hungUp_; }

  int Fd() const override { return fd_.Get(); }
  short PollEvents() const override;
  void OnPoll(short revents) override;
  // Whether the event loop should poll the descriptor: not after the other
  // end of a pseudo-terminal has gone, which would wake poll() for ever.
  // A full ring leaves what arrives in the kernel until the program reads.
  bool Pollable() const { return !hungUp_ && ring_.Room() > 0; }
  // Moves what the kernel has received into the ring, as far as it has room.
  void Pump();
  // The device reported a hang-up or an error condition to poll().
  void StopPolling() { hungUp_ = true; }

 private:
  void Configure();
  // Waits until every modem line in `lines` is up; false after `limit`.
  bool AwaitLines(int lines, Micros limit);
  void CheckLineErrors();
  std::string Describe() const;

  UniqueFd fd_;
  WatchedLink watched_;
  std::string device_;
  std::string name_;
  const Clock& clock_;
  Waiter& waiter_;
  bool hasModemLines_ = false;
  bool hungUp_ = false;
  bool overflowed_ = false;
  bool lineError_ = false;
  bool countsKnown_ = false;
  bool countsSupported_ = true;
  std::array<int, 4> lineCounts_{};
  int bufferOverruns_ = 0;
  ReceiveRing ring_;
};

}  // namespace zev
