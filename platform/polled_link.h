// A serial link whose descriptor the event loop polls in its one wait, and
// the hook through which a link tells the loop that it is open or closed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <optional>

#include "platform/serial_link.h"
#include "platform/time.h"

namespace zev {

class PolledLink : public SerialLink {
 public:
  virtual int Fd() const = 0;
  // The poll() events the link waits for now; 0 leaves it out of the wait
  // (a full receive ring, a far end that has gone).
  virtual short PollEvents() const = 0;
  // What poll() reported for the descriptor, while the wait awaits `wanted`
  // received bytes in all (0: none). A link may leave the first characters
  // of a longer answer in the kernel and name through RestDue when to take
  // them in with the rest, in one read.
  virtual void OnPoll(short revents, std::size_t wanted) = 0;
  // The count the waiter goes by before it polls: what has been taken in
  // already, where a link can tell it without asking the kernel again
  // (the poll that follows asks).
  virtual std::size_t BytesBuffered() { return BytesWaiting(); }
  // While `wanted` bytes are awaited and part of them has come (or been
  // seen coming): the soonest time the rest can be there over the line. The waiter leaves the
  // descriptor out of poll() until then and calls OnPoll(POLLIN, ...), so a
  // paced answer is read in a few wakes, not one a character. nullopt:
  // poll as usual.
  virtual std::optional<Micros> RestDue(std::size_t /*wanted*/) const { return std::nullopt; }
};

// The ppoll() time-out of a wait from `now` until `until`, to the
// microsecond: the rest of a paced answer is awaited closer than a
// millisecond.
inline timespec PollTimeout(Micros now, Micros until) {
  const Micros left = std::max<Micros>(until - now, 0);
  return {static_cast<time_t>(left / kMicrosPerSecond),
          static_cast<long>(left % kMicrosPerSecond * 1000)};
}

// Whoever polls the link's descriptor (the event loop) learns when it opens
// and closes; nullptr means closed.
class SerialWatch {
 public:
  virtual ~SerialWatch() = default;
  virtual void Watch(PolledLink* link) = 0;
};

// Tells the watch of a link for as long as it lives, also when the link's
// constructor throws after it began to be watched.
class WatchedLink {
 public:
  explicit WatchedLink(SerialWatch* watch) : watch_(watch) {}
  WatchedLink(const WatchedLink&) = delete;
  WatchedLink& operator=(const WatchedLink&) = delete;
  ~WatchedLink() {
    if (watching_) watch_->Watch(nullptr);
  }
  void Start(PolledLink* link) {
    if (watch_ == nullptr) return;
    watch_->Watch(link);
    watching_ = true;
  }

 private:
  SerialWatch* watch_;
  bool watching_ = false;
};

}  // namespace zev
