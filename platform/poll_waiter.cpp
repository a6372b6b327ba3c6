#include "platform/poll_waiter.h"

#include <poll.h>

#include <array>

namespace zev {

void PollWaiter::Wait(WakeOn wake, std::optional<Micros> deadline) {
  for (;;) {
    EndIfStopped();
    const bool stopped = StopPending();
    if (stopped && !stopWoke_) {
      stopWoke_ = true;
      return;
    }
    if (wake.bytes > 0 && port_ != nullptr) {
      if (port_->BytesWaiting() >= wake.bytes) return;
      // What is awaited can never come.
      if (port_->LineLost()) throw LostLine();
    }
    const Micros now = clock_.Now();
    if (deadline && now >= *deadline) return;
    if (Block(now, deadline, !stopped) && wake.linkEvent) return;
  }
}

bool PollWaiter::Block(Micros now, std::optional<Micros> until, bool watchSignals) {
  std::array<pollfd, 2> fds{};
  // A descriptor of -1 is left out of the poll.
  fds[0] = {watchSignals ? signals_.Fd() : -1, POLLIN, 0};
  const short events = port_ != nullptr ? port_->PollEvents() : 0;
  fds[1] = {events != 0 ? port_->Fd() : -1, events, 0};
  if (::poll(fds.data(), fds.size(), PollTimeout(now, until)) <= 0)
    return false;  // time up, or a signal: look again
  if (events == 0 || fds[1].revents == 0) return false;
  port_->OnPoll(fds[1].revents);
  return true;
}

}  // namespace zev
