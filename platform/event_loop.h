// The real wait: poll() on the serial port, the terminal and a self-pipe for
// signals, rendering the screen before it sleeps. SIGINT, SIGTERM, SIGHUP and
// SIGQUIT end the program through ProgramExit, so every destructor runs.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/curses_terminal.h"
#include "platform/polled_link.h"
#include "platform/text_screen.h"
#include "platform/time.h"
#include "platform/unique_fd.h"
#include "platform/waiter.h"

namespace zev {

class EventLoop : public Waiter, public SerialWatch {
 public:
  // One loop at a time: it owns the process's signal handlers while it lives.
  EventLoop(const Clock& clock, CursesTerminal& terminal, const TextScreen& screen);
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop() override;

  void Wait(WakeOn wake, std::optional<Micros> deadline) override;
  void Yield() override;
  void Watch(PolledLink* link) override { port_ = link; }
  void HoldStop(bool held) override {
    held_ = held;
    stopWoke_ = false;
  }
  bool StopPending() const override;
  void EndIfStopped() override { EndOnSignal(); }

 private:
  void Render(Micros now);
  // Sleeps in poll() until a descriptor is ready, a signal comes or `until`;
  // whether the port's descriptor had something to report, while `wanted`
  // bytes are awaited. With `restDue`, the port is left out and read once
  // that time has come.
  bool Block(Micros now, std::optional<Micros> until, std::size_t wanted,
             std::optional<Micros> restDue);
  void EndOnSignal();

  const Clock& clock_;
  CursesTerminal& terminal_;
  const TextScreen& screen_;
  PolledLink* port_ = nullptr;
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  Micros lastRender_;
  Micros lastYield_;
  bool held_ = false;
  bool stopWoke_ = false;  // a held stop has woken its wait
  bool inputNews_ = true;  // the terminal may hold input not taken in yet
};

}  // namespace zev
