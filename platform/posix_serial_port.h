// The board's serial port on a POSIX terminal device: raw 9600 8N2 with DTR
// and RTS raised, low latency where the device takes it, the DSR/CTS waits
// where it has modem lines, and the 32767-byte receive ring that the event
// loop fills whenever data arrives. Counts and takes are served from the
// ring; the kernel is asked again only when the ring cannot answer.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/low_latency.h"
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
  std::size_t BytesBuffered() override { return ring_.Count(); }
  std::string Read(std::size_t n) override;
  bool LineLost() const override { return hungUp_; }

  int Fd() const override { return fd_.Get(); }
  short PollEvents() const override;
  void OnPoll(short revents, std::size_t wanted) override;
  std::optional<Micros> RestDue(std::size_t wanted) const override;
  // Whether the event loop should poll the descriptor: not after the other
  // end of a pseudo-terminal has gone, which would wake poll() for ever.
  // A full ring leaves what arrives in the kernel until the program reads.
  bool Pollable() const { return !hungUp_ && ring_.Room() > 0; }
  // Moves what the kernel has received into the ring, as far as it has room.
  void Pump();
  // The device reported a hang-up or an error condition to poll().
  void StopPolling() { hungUp_ = true; }
  // Whether the device runs with low latency (it took the request, or had it).
  bool LowLatencyActive() const { return lowLatency_ && lowLatency_->Active(); }

 private:
  void Configure();
  // Whether CTS and DSR are up, waiting for each up to its limit.
  bool LinesReady();
  // Waits until every modem line in `lines` is up; false after `limit`.
  bool AwaitLines(int lines, Micros limit);
  // Whether the ring holds more of its run than 9600 baud brings by `now`.
  bool RunAhead(Micros now) const;
  // Whether the ring is empty because the kernel had nothing a moment ago:
  // less than a character's time, so asking again would find nothing.
  bool RecentlyDrained() const;
  // Reads the kernel's counts of the line: errors and overruns since the
  // last reading become the next Read's failure.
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
  // The CTS and DSR change counts of the last reading, and those when both
  // lines were last seen up: while they stand, the lines are still up and
  // need no reading (on a USB adapter each reading is a round trip on the bus).
  std::array<int, 2> transitions_{};
  std::optional<std::array<int, 2>> readyTransitions_;
  std::optional<Micros> drainedAt_;    // the kernel last had nothing more
  std::optional<Micros> runStart_;     // bytes came into an empty ring
  std::optional<Micros> unreadSince_;  // poll() saw bytes left in the kernel
  // Bytes came faster than the board's line brings them (an unpaced
  // simulation, an adapter that hands them over in bursts): what poll()
  // sees is read at once until an answer comes at the line's pace again.
  bool fasterThanLine_ = false;
  ReceiveRing ring_;
  // Last, so that the flag goes back before the descriptor closes.
  std::optional<DeviceSerialSettings> settings_;
  std::optional<LowLatency> lowLatency_;
};

}  // namespace zev
