// The serial channel to the board as every exchange uses it: send, count and
// take what has arrived, sleep until more comes, discard what is waiting.
// It draws nothing and knows no key; the engine says what may end a wait.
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

  // Opens the port by its argument ("1" to "4"); RuntimeFailure when it cannot.
  void Open(const std::string& portArgument);
  // Opens the port again by its name when its line was lost (a board
  // unplugged and plugged back in) or an earlier reopening failed.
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
  // Discards what the board has sent, and what it sends meanwhile up to one
  // second of the line.
  void Flush();

 private:
  SerialOpener& opener_;
  Waiter& waiter_;
  std::string portArgument_;
  std::unique_ptr<SerialLink> channel_;
};

// What one second of the line carries at 9600 baud, 11 bits a character: the
// bound of every loop that drains what a board sends unasked.
constexpr std::size_t kOneSecondOfLine = 9600 / 11;

}  // namespace zev
