#include "platform/poll_waiter.h"

#include <poll.h>

#include <array>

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
    std::optional<Micros> restDue;
    if (wake.bytes > 0 && port_ != nullptr) {
      if (port_->BytesBuffered() >= wake.bytes) return;
      // What is awaited can never come.
      if (port_->LineLost()) throw LostLine();
      restDue = port_->RestDue(wake.bytes);
    }
    const Micros now = clock_.Now();
    if (deadline && now >= *deadline) return;
    if (Block(now, deadline, wake.bytes, restDue, !stopped) && wake.linkEvent) return;
  }
}

bool PollWaiter::Block(Micros now, std::optional<Micros> until, std::size_t wanted,
                       std::optional<Micros> restDue, bool watchSignals) {
  const std::optional<Micros> wakeAt =
      restDue ? std::optional<Micros>(std::min(*restDue, until.value_or(*restDue))) : until;
  const timespec timeout = PollTimeout(now, wakeAt.value_or(now));
  std::array<pollfd, 2> fds{};
  nfds_t count = 0;
  if (watchSignals) fds[count++] = {signals_.Fd(), POLLIN, 0};
  // While the rest of an answer is on its way, only a signal wakes early.
  const short events = port_ != nullptr && !restDue ? port_->PollEvents() : 0;
  const nfds_t portAt = count;
  if (events != 0) fds[count++] = {port_->Fd(), events, 0};
  const int ready = ::ppoll(fds.data(), count, wakeAt ? &timeout : nullptr, nullptr);
  if (ready == 0 && restDue && clock_.Now() >= *restDue) {
    port_->OnPoll(POLLIN, wanted);  // the rest is due: take in what has come
    return false;
  }
  if (ready <= 0) return false;  // time up, or a signal: look again
  if (events == 0 || fds[portAt].revents == 0) return false;
  port_->OnPoll(fds[portAt].revents, wanted);
  return true;
}

}  // namespace zev
