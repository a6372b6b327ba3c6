// The wait of a program without a terminal: poll() on one board's port and
// on the stop signals' pipe, until the bytes asked for, a deadline or a
// signal. One waiter per port, so boards can be served in threads of their
// own; a signal ends every wait with ProgramExit. Keys never come.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/polled_link.h"
#include "platform/stop_signals.h"
#include "platform/time.h"
#include "platform/waiter.h"

namespace zev {

class PollWaiter : public Waiter, public SerialWatch {
 public:
  PollWaiter(const Clock& clock, const StopSignals& signals) : clock_(clock), signals_(signals) {}
  PollWaiter(const PollWaiter&) = delete;
  PollWaiter& operator=(const PollWaiter&) = delete;

  void Wait(WakeOn wake, std::optional<Micros> deadline) override;
  // A board that never stops sending still lets a signal through.
  void Yield() override { EndIfStopped(); }
  void Watch(PolledLink* link) override { port_ = link; }
  void HoldStop(bool held) override {
    held_ = held;
    stopWoke_ = false;
  }
  bool StopPending() const override { return signals_.Received() != 0; }
  void EndIfStopped() override {
    if (!held_) signals_.ThrowIfReceived();
  }

 private:
  // Sleeps in poll() until the port or the pipe has news, or `until`;
  // whether the port had news, while `wanted` bytes are awaited. With
  // `restDue`, the port is left out and read once that time has come. The
  // pipe stays readable once a signal has come, so a held stop leaves it out.
  bool Block(Micros now, std::optional<Micros> until, std::size_t wanted,
             std::optional<Micros> restDue, bool watchSignals);

  const Clock& clock_;
  const StopSignals& signals_;
  PolledLink* port_ = nullptr;
  bool held_ = false;
  bool stopWoke_ = false;  // a held stop has woken its wait
};

}  // namespace zev
