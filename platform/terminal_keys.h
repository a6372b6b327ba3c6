// The bytes a terminal sends for keys, turned into keys as the PC keyboard
// delivers them: one character, or a zero byte and the PC scan code. Pure:
// bytes and the time they came in, keys out, so every sequence is testable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time.h"

namespace zev {

// A key the PC has no scan code for, but that still counts as a key.
constexpr char kUnknownScan = 0;

// The pause that tells a lone Esc from the start of a sequence: ESCDELAY in
// milliseconds when it holds a number (as curses reads it), else 25 ms on a
// local terminal and 100 ms when the session comes over ssh (`sshTty` is
// SSH_TTY), where a sequence's bytes may come tens of milliseconds apart.
// Either may be null.
Micros EscapeDelayFor(const char* escDelay, const char* sshTty);

class TerminalKeyParser {
 public:
  // A lone Esc is told from the start of a sequence by this pause after its
  // last byte, as curses does.
  explicit TerminalKeyParser(Micros escapeDelay) : escapeDelay_(escapeDelay) {}

  // Takes bytes that came in at `now` and appends every key they complete.
  void Feed(std::string_view bytes, Micros now, std::vector<std::string>& keys);
  // Appends the keys that the pause has completed by `now`: a lone Esc, or a
  // sequence cut short.
  void Expire(Micros now, std::vector<std::string>& keys);
  // When Expire would next complete a key; nothing when no byte is pending.
  std::optional<Micros> Deadline() const;

 private:
  // Takes complete keys off the front of pending_; `cut` takes what stays
  // too.
  void Parse(bool cut, std::vector<std::string>& keys);

  Micros escapeDelay_;
  std::string pending_;
  Micros lastByteAt_ = 0;
};

}  // namespace zev
