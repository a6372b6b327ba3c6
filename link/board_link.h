// The serial channel to the board as every exchange uses it: send, count and
// take what has arrived, sleep until more comes, hold a stop off while the
// board is brought back to idle. It draws nothing and knows no key; the
// engine says what may end a wait and what is discarded.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_link.h"
#include "platform/time.h"
#include "platform/waiter.h"

namespace zev {

class BoardLink {
 public:
  BoardLink(SerialOpener& opener, Waiter& waiter) : opener_(opener), waiter_(waiter) {}

  // Opens the port by its name (1 to 4, a device path, tcp:HOST:PORT,
  // rfc2217:HOST:PORT, as platform/port_name reads it); RuntimeFailure when
  // it cannot.
  void Open(const std::string& name);
  // Opens the port again when its line was lost (a board unplugged and
  // plugged back in) or an earlier reopening failed: by the stable name the
  // opener gave while it was open, so an adapter back under another ttyUSB
  // number is found.
  void ReopenIfLost();

  // Every byte unchanged, no line end.
  void Send(std::string_view bytes);
  // Count of received bytes not yet taken; never blocks. Every loop that
  // takes input asks this first, so it also lets the platform act on
  // signals, keys and the screen: a board that never stops sending must not
  // freeze the program.
  std::size_t BytesWaiting();
  // Up to n of the bytes waiting.
  std::string Take(std::size_t n);
  // Sleeps in the platform's one wait primitive until the bytes or a key
  // are there, or the deadline.
  void Wait(WakeOn wake, std::optional<Micros> deadline) { waiter_.Wait(wake, deadline); }
  // A stop (an ending signal) held off, as the waiter holds it.
  void HoldStop(bool held) { waiter_.HoldStop(held); }
  bool StopPending() const { return waiter_.StopPending(); }
  void EndIfStopped() { waiter_.EndIfStopped(); }

 private:
  void OpenBy(const std::string& name);

  SerialOpener& opener_;
  Waiter& waiter_;
  std::string reopenName_;
  std::unique_ptr<SerialLink> channel_;
};

}  // namespace zev
