// A few status lines kept up to date in place on a terminal (a command-line
// tool's progress): the terminal's width, followed through resizes, and the
// escapes that climb back over the lines and clear them.
#pragma once

#include <cstddef>
#include <string>

namespace zev {

// The width of the terminal on standard error, where status lines go. While
// one lives, SIGWINCH only notes that the width is to be asked again.
class TerminalWidth {
 public:
  TerminalWidth();
  TerminalWidth(const TerminalWidth&) = delete;
  TerminalWidth& operator=(const TerminalWidth&) = delete;
  ~TerminalWidth();

  // The columns now; 80 when the terminal does not say.
  std::size_t Columns();

 private:
  std::size_t columns_ = 0;
};

// To the start of the line `count` lines up.
std::string LinesUp(std::size_t count);
// Clears the line the cursor is on.
std::string ClearLine();

}  // namespace zev
