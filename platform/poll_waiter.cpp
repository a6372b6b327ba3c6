#include "platform/poll_waiter.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/error_number.h"

namespace zev {

void PollWaiter::Wait(WakeOn wake, std::optional<Micros> deadline) {
  for (;;) {
    signals_.ThrowIfReceived();
    if (wake.bytes > 0 && port_ != nullptr) {
      if (port_->BytesWaiting() >= wake.bytes) return;
      // What is awaited can never come: the line is dead.
      if (port_->LineLost()) {
        throw RuntimeFailure(ErrorNumber::kDeviceIoError, "the line to the board was lost");
      }
    }
    const Micros now = clock_.Now();
    if (deadline && now >= *deadline) return;
    Block(now, deadline);
  }
}

void PollWaiter::Block(Micros now, std::optional<Micros> until) {
  int timeout = -1;
  if (until) {
    // Rounded up: waking a little early would only poll again at once.
    const Micros millis =
        (std::max<Micros>(*until - now, 0) + kMicrosPerMilli - 1) / kMicrosPerMilli;
    timeout = static_cast<int>(std::min<Micros>(millis, INT_MAX));
  }
  std::array<pollfd, 2> fds{};
  fds[0] = {signals_.Fd(), POLLIN, 0};
  nfds_t count = 1;
  const bool serial = port_ != nullptr && port_->Pollable();
  if (serial) fds[count++] = {port_->Fd(), POLLIN, 0};
  if (::poll(fds.data(), count, timeout) <= 0) return;  // time up, or a signal: look again
  if (serial && fds[1].revents != 0) {
    port_->Pump();
    if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) port_->StopPolling();
  }
}

}  // namespace zev
