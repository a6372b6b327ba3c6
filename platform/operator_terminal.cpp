/*
 * Takes single keys without echo and shows the alternate screen from construction to destruction,
 * which undoes both. The SIGWINCH handler only sets a flag for TakeResized to hand out, while the
 * signal itself ends the poll in ReadKey early, so a caller using both in turn sees a resize
 * without waiting out the timeout. Flag and previous handler are shared by the whole process, so
 * two instances must not overlap.
 */
#include "platform/operator_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error_number.h"
#include "platform/posix_file_store.h"
#include "platform/standard_streams.h"

namespace zev {

namespace {

// The alternate screen, the cursor hidden; and both undone.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kLeave = "\x1b[?25h\x1b[?1049l";

volatile sig_atomic_t gResized = 0;
struct sigaction gPrevious {};

void OnResize(int) { gResized = 1; }

}  // namespace

bool OperatorTerminal::Present() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

OperatorTerminal::OperatorTerminal() {
  if (::tcgetattr(STDIN_FILENO, &saved_) != 0) {
    const int error = errno;
    throw RuntimeFailure(FileErrorNumber(error), std::string("terminal: ") + std::strerror(error));
  }
  // Changes go into a copy, as saved_ must keep the modes to restore.
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // A read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
    const int error = errno;
    throw RuntimeFailure(FileErrorNumber(error), std::string("terminal: ") + std::strerror(error));
  }
  gResized = 0;
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // poll() still ends at it, which is all it is for
  sigaction(SIGWINCH, &action, &gPrevious);
  // No destructor runs for a constructor that throws, so handler and modes are put back here.
  try {
    Write(kEnter);
  } catch (const RuntimeFailure&) {
    sigaction(SIGWINCH, &gPrevious, nullptr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    throw;
  }
}

OperatorTerminal::~OperatorTerminal() {
  try {
    Write(kLeave);
  } catch (const RuntimeFailure&) {
    // A terminal that is gone has nothing to restore on its screen.
  }
  sigaction(SIGWINCH, &gPrevious, nullptr);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

std::optional<char> OperatorTerminal::ReadKey(const StopSignals& signals, Micros timeout) {
  signals.ThrowIfReceived();
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals.Fd(), POLLIN, 0}};
  // Rounded down to whole milliseconds: 1500 becomes 1, and below 1000 the poll only looks.
  const int millis = static_cast<int>(timeout / 1000);
  if (::poll(fds, 2, millis) <= 0) return std::nullopt;  // the time, or a signal: a resize
  // The stop descriptor may have ended the poll; checked first, a stop wins over a key.
  signals.ThrowIfReceived();
  if (fds[0].revents == 0) return std::nullopt;
  char key = 0;
  const ssize_t got = ::read(STDIN_FILENO, &key, 1);
  if (got == 1) return key;
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return std::nullopt;
  // The terminal is gone: the operator can no longer say go.
  return 'q';
}

bool OperatorTerminal::TakeResized() {
  const bool resized = gResized != 0;
  gResized = 0;
  return resized;
}

TerminalSize OperatorTerminal::Size() const {
  winsize size{};
  // A size of zero counts as unknown and gives the default 25 by 80.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {};
  }
  return {size.ws_row, size.ws_col};
}

void OperatorTerminal::Write(std::string_view bytes) const { WriteStandardOutput(bytes); }

}  // namespace zev
