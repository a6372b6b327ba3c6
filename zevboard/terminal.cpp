/*
 * Sets up a pseudo-terminal pair and publishes its slave path under a fixed symbolic link. The
 * terminal must exist first, because its slave path is the link's target. Each setup step throws
 * on failure, while the link's removal on destruction ignores errors.
 */
#include "zevboard/terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zev::board {

namespace {

// Reads errno, so nothing that may change it can run between the failed call and this one.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PseudoTerminal::PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
  if (master_.Get() < 0) {
    Fail("cannot create a pseudo-terminal");
  }
  // The slave end can be opened only after both calls succeed.
  if (::grantpt(master_.Get()) != 0 || ::unlockpt(master_.Get()) != 0) {
    Fail("cannot unlock the pseudo-terminal");
  }
  std::vector<char> name(256);
  if (::ptsname_r(master_.Get(), name.data(), name.size()) != 0) {
    Fail("cannot name the pseudo-terminal");
  }
  slavePath_ = name.data();
  // O_NOCTTY: the board's terminal must never become zevboard's own.
  slave_ = UniqueFd(::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (slave_.Get() < 0) {
    Fail("cannot open " + slavePath_);
  }
  // Raw: every byte passes unchanged and nothing is echoed back to the board.
  termios settings{};
  if (::tcgetattr(slave_.Get(), &settings) != 0) {
    Fail("cannot read the terminal settings");
  }
  ::cfmakeraw(&settings);
  if (::tcsetattr(slave_.Get(), TCSANOW, &settings) != 0) {
    Fail("cannot make the terminal raw");
  }
  // Adds O_NONBLOCK to the flags already set; Drain and Flush in serve.cpp rely on EAGAIN to leave
  // their loops.
  const int flags = ::fcntl(master_.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(master_.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    Fail("cannot make the pseudo-terminal non-blocking");
  }
}

TerminalLink::TerminalLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {
  struct stat status {};
  // lstat looks at the link itself, so a stale link whose terminal is gone is still found and
  // replaced.
  if (::lstat(path_.c_str(), &status) == 0) {
    if (!S_ISLNK(status.st_mode)) {
      // lstat succeeded, so errno needs a value for Fail to report.
      errno = EEXIST;
      Fail("refusing to replace " + path_ + ", which is not a symbolic link");
    }
    if (::unlink(path_.c_str()) != 0) {
      Fail("cannot remove the old link " + path_);
    }
  }
  if (::symlink(target_.c_str(), path_.c_str()) != 0) {
    Fail("cannot create the link " + path_);
  }
}

TerminalLink::~TerminalLink() {
  // Another zevboard may have taken the name over since; leave its link alone.
  std::vector<char> buffer(target_.size() + 2);
  // readlink cuts long targets silently and adds no terminator. The spare room exposes a longer
  // target: for "/dev/pts/4" the buffer holds 12 bytes, so "/dev/pts/42" reads as 11 and differs.
  const ssize_t n = ::readlink(path_.c_str(), buffer.data(), buffer.size());
  if (n >= 0 && std::string(buffer.data(), static_cast<std::size_t>(n)) == target_) {
    ::unlink(path_.c_str());
  }
}

}  // namespace zev::board
