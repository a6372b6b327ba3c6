// Standard input taken a line at a time, as an operator's or a script's
// answers: each wait also ends at a stop signal, and a line is bounded, so
// that no input can make the program grow.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/stop_signals.h"

namespace zev {

class InputLines {
 public:
  // A longer line is cut at `longest` bytes; the rest of it, up to its
  // end, is read and dropped.
  explicit InputLines(std::size_t longest) : longest_(longest) {}

  // The next line without its end (a last line without one counts);
  // nullopt at the end of the input. Raises ProgramExit once a stop signal
  // has come, RuntimeFailure when the input cannot be read.
  std::optional<std::string> Next(const StopSignals& signals);

 private:
  // Reads what there is once standard input or the signals' pipe has news;
  // false at the end of the input.
  bool Fill(const StopSignals& signals);

  std::size_t longest_;
  std::string buffered_{};
  bool dropping_ = false;  // the rest of a line that was cut
  bool ended_ = false;
};

}  // namespace zev
