#include "platform/poll_waiter.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/error_number.h"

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
      // What is awaited can never come: the line is dead.
      if (port_->LineLost()) {
        throw RuntimeFailure(ErrorNumber::kDeviceIoError, "the line to the board was lost");
      }
    }
    const Micros now = clock_.Now();
    if (deadline && now >= *deadline) return;
    if (Block(now, deadline, !stopped) && wake.linkEvent) return;
  }
}

bool PollWaiter::Block(Micros now, std::optional<Micros> until, bool watchSignals) {
  int timeout = -1;
  if (until) {
    // Rounded up: waking a little early would only poll again at once.
    const Micros millis =
        (std::max<Micros>(*until - now, 0) + kMicrosPerMilli - 1) / kMicrosPerMilli;
    timeout = static_cast<int>(std::min<Micros>(millis, INT_MAX));
  }
  std::array<pollfd, 2> fds{};
  // A descriptor of -1 is left out of the poll.
  fds[0] = {watchSignals ? signals_.Fd() : -1, POLLIN, 0};
  const short events = port_ != nullptr ? port_->PollEvents() : 0;
  fds[1] = {events != 0 ? port_->Fd() : -1, events, 0};
  if (::poll(fds.data(), fds.size(), timeout) <= 0)
    return false;  // time up, or a signal: look again
  if (events == 0 || fds[1].revents == 0) return false;
  port_->OnPoll(fds[1].revents);
  return true;
}

}  // namespace zev
