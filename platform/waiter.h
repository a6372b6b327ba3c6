// The single wait primitive: sleep until received bytes, a key, or a deadline.
// Every wait of the program goes through it, so the program uses no CPU while
// it waits and still answers at once.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/time.h"

namespace zev {

struct WakeOn {
  // Wake when at least this many received bytes are waiting; 0: never for bytes.
  std::size_t bytes = 0;
  bool key = false;
  // Wake when the port's descriptor has news: a connection made, an answer
  // of the far end, room to write.
  bool linkEvent = false;
};

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns as soon as one of the asked-for events is there (it may already
  // be), or the deadline has passed. May also return early; callers loop.
  virtual void Wait(WakeOn wake, std::optional<Micros> deadline) = 0;
  // Called on every pass of a loop that finds input without waiting: acts on
  // signals, takes in keys and draws the screen as a wait would, so that a
  // board that never stops sending cannot freeze the program. Cheap when
  // called often; a stand-in with no outside world has nothing to do.
  virtual void Yield() {}

  // A stop (an ending signal) held off while the caller brings the board back
  // to idle, in a time it bounds itself: while held, one that comes ends no
  // wait and raises nothing; it only wakes the wait in progress, once, and
  // StopPending tells it. Released, it ends the next wait or EndIfStopped. A
  // waiter that knows no signals has nothing to hold.
  virtual void HoldStop(bool held) { static_cast<void>(held); }
  virtual bool StopPending() const { return false; }
  // Raises the stop that came (ProgramExit), unless it is held.
  virtual void EndIfStopped() {}
};

}  // namespace zev
