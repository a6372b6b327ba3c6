#include "zevboard/serve.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/posix_clock.h"
#include "sim/line.h"

namespace zev::board {

namespace {

Micros MonotonicNow() { return PosixClock().Now(); }

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Writes what the terminal takes now; the rest stays in `pending`.
void Flush(int fd, std::string& pending) {
  while (!pending.empty()) {
    const ssize_t n = ::write(fd, pending.data(), pending.size());
    if (n > 0) {
      pending.erase(0, static_cast<std::size_t>(n));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return;
    } else if (errno != EINTR) {
      Fail("cannot write to the terminal");
    }
  }
}

// Feeds every byte waiting on the terminal to the board.
void Drain(int fd, sim::Board& board) {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      const Micros now = MonotonicNow();
      for (ssize_t i = 0; i < n; ++i) {
        board.Receive(buffer[static_cast<std::size_t>(i)], now);
      }
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      return;
    } else {
      Fail("cannot read from the terminal");
    }
  }
}

}  // namespace

UniqueFd StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&signals, signal);
  }
  if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
    Fail("cannot block the stop signals");
  }
  UniqueFd fd(::signalfd(-1, &signals, SFD_CLOEXEC));
  if (fd.Get() < 0) {
    Fail("cannot watch the stop signals");
  }
  return fd;
}

void Serve(sim::Board& board, const PseudoTerminal& terminal, const UniqueFd& stop,
           Micros latency) {
  const int master = terminal.Master();
  std::string pending;
  for (;;) {
    pending += board.TakeDue(sim::LastTick(MonotonicNow(), latency));
    Flush(master, pending);

    // Sleep until the tick that hands over the next byte, or for ever when
    // nothing is queued (a full terminal wakes us through POLLOUT instead).
    timespec timeout{};
    const timespec* wait = nullptr;
    if (const auto due = board.NextOutputDue(); due && pending.empty()) {
      const Micros left = std::max<Micros>(sim::DeliveryTick(*due, latency) - MonotonicNow(), 0);
      timeout.tv_sec = static_cast<time_t>(left / kMicrosPerSecond);
      timeout.tv_nsec = static_cast<long>(left % kMicrosPerSecond * 1000);
      wait = &timeout;
    }
    std::array<pollfd, 2> fds{
        {{master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
         {stop.Get(), POLLIN, 0}}};
    if (::ppoll(fds.data(), fds.size(), wait, nullptr) < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail("cannot wait for the terminal");
    }
    if (fds[1].revents != 0) {
      return;
    }
    // The board keeps its own slave end open, so a hang-up here is a broken
    // terminal, not a console that went away; giving up beats spinning.
    if ((fds[0].revents & POLLIN) == 0 && (fds[0].revents & (POLLERR | POLLNVAL | POLLHUP)) != 0) {
      errno = EIO;
      Fail("the terminal failed");
    }
    if ((fds[0].revents & POLLIN) != 0) {
      Drain(master, board);
    }
  }
}

}  // namespace zev::board
