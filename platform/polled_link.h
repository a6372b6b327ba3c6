// A serial link whose descriptor the event loop polls in its one wait, and
// the hook through which a link tells the loop that it is open or closed.
#pragma once

#include <algorithm>
#include <climits>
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
  // What poll() reported for the descriptor.
  virtual void OnPoll(short revents) = 0;
};

// The poll() time-out of a wait from `now` until `until` (-1: none), rounded
// up: waking a little early would only poll again at once.
inline int PollTimeout(Micros now, std::optional<Micros> until) {
  if (!until) return -1;
  const Micros millis = (std::max<Micros>(*until - now, 0) + kMicrosPerMilli - 1) / kMicrosPerMilli;
  return static_cast<int>(std::min<Micros>(millis, INT_MAX));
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
