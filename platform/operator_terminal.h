// The terminal an operator runs a station from: standard input in raw mode
// (keys one at a time, no echo; Ctrl-C still a signal), standard output on
// the terminal's alternate screen with the cursor hidden. Whatever ends the
// program short of SIGKILL, the terminal is put back as it was: the owner's
// destructor runs on every path, stop signals included.
#pragma once

#include <termios.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/stop_signals.h"
#include "platform/time.h"

namespace zev {

struct TerminalSize {
  std::size_t rows = 25;
  std::size_t columns = 80;
};

class OperatorTerminal {
 public:
  // Whether standard input and standard output are both terminals.
  static bool Present();

  // Raises RuntimeFailure when the terminal's modes cannot be set.
  OperatorTerminal();
  OperatorTerminal(const OperatorTerminal&) = delete;
  OperatorTerminal& operator=(const OperatorTerminal&) = delete;
  ~OperatorTerminal();

  // A key pressed within `timeout`, or nothing (a resize also ends the
  // wait early); a terminal that has gone reads as 'q'. Raises ProgramExit
  // once a stop signal has come.
  std::optional<char> ReadKey(const StopSignals& signals, Micros timeout);
  // Whether the terminal changed its size since the last call.
  bool TakeResized();
  TerminalSize Size() const;
  // Raises RuntimeFailure when the bytes cannot all be written.
  void Write(std::string_view bytes) const;

 private:
  termios saved_{};
};

}  // namespace zev
