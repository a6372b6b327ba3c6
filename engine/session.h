// One board on one port: the link, the clock the waits are measured by, and
// the longest any wait may last (never for the console, whose dialogue has no
// time-outs; always for a batch tool).
#pragma once

#include <optional>

#include "link/board_link.h"
#include "platform/serial_link.h"
#include "platform/time.h"
#include "platform/waiter.h"

namespace zev::engine {

class Session {
 public:
  Session(SerialOpener& opener, Waiter& waiter, const Clock& clock,
          std::optional<Micros> waitLimit = std::nullopt)
      : link_(opener, waiter), clock_(clock), waitLimit_(waitLimit) {}

  BoardLink& Link() { return link_; }
  const Clock& Time() const { return clock_; }
  // The deadline of a wait that starts now, if waits have one.
  std::optional<Micros> DeadlineFromNow() const {
    if (!waitLimit_) return std::nullopt;
    return clock_.Now() + *waitLimit_;
  }

 private:
  BoardLink link_;
  const Clock& clock_;
  std::optional<Micros> waitLimit_;
};

}  // namespace zev::engine
