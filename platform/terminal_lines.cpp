/*
 * Caches the terminal's width: the signal handler only sets a flag, and the next Columns() call
 * clears it and asks the terminal again.
 */
#include "platform/terminal_lines.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zev {

namespace {

constexpr std::size_t kUsualColumns = 80;

volatile sig_atomic_t gResized = 1;
struct sigaction gPrevious;

void OnResize(int) { gResized = 1; }

}  // namespace

TerminalWidth::TerminalWidth() {
  gResized = 1;
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  // Lets system calls such as a blocked read resume after a resize.
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &gPrevious);
}

TerminalWidth::~TerminalWidth() { sigaction(SIGWINCH, &gPrevious, nullptr); }

std::size_t TerminalWidth::Columns() {
  if (gResized != 0) {
    // Cleared before the query, so a resize during it is caught by the next call.
    gResized = 0;
    winsize size{};
    columns_ = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col
                                                                                 : kUsualColumns;
  }
  return columns_;
}

std::string LinesUp(std::size_t count) { return "\x1b[" + std::to_string(count) + "F"; }

std::string ClearLine() { return "\x1b[2K"; }

}  // namespace zev
