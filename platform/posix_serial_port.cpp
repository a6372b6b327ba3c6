#include "platform/posix_serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>

#include "platform/error_number.h"
#include "platform/line_limits.h"

namespace zev {

namespace {

constexpr Micros kModemPollStep = 10 * kMicrosPerMilli;
constexpr int kWriteStallMillis = static_cast<int>(kWriteStallLimit / kMicrosPerMilli);
constexpr int kReadyLines = TIOCM_CTS | TIOCM_DSR;
// The most characters a wait lets arrive before it reads: the checksum of a
// block comes in one read, and a long answer still reaches the host in
// steps of a few milliseconds.
constexpr std::size_t kGatherLimit = 8;

}  // namespace

PosixSerialPort::PosixSerialPort(const std::string& device, const std::string& name,
                                 const Clock& clock, Waiter& waiter, SerialWatch* watch)
    : watched_(watch), device_(device), name_(name), clock_(clock), waiter_(waiter) {
  fd_.Reset(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd_.Valid()) {
    const int error = errno;
    switch (error) {
      case EACCES:
      case EPERM:
        throw RuntimeFailure(ErrorNumber::kPermissionDenied,
                             Describe() + " may not be opened; add the user to the dialout group",
                             SystemReason(error) + " (add the user to the dialout group)");
      case EMFILE:
      case ENFILE:
        throw RuntimeFailure(ErrorNumber::kTooManyFiles, Describe(), SystemReason(error));
      case EBUSY:
        throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, Describe() + ": device busy",
                             SystemReason(error));
      default:
        throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, Describe(), SystemReason(error));
    }
  }
  if (!::isatty(fd_.Get())) {
    throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, Describe() + " is not a serial port",
                         "not a serial port");
  }
  // One program per port, as terminal programs agree: two consoles on one
  // board would each take the other's replies. The lock holds for root too,
  // whom TIOCEXCL does not stop.
  if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
    throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, Describe() + ": device busy",
                         "in use by another program");
  }
  ::ioctl(fd_.Get(), TIOCEXCL);
  Configure();
  lowLatency_.emplace(settings_.emplace(fd_.Get()));

  int lines = 0;
  hasModemLines_ = ::ioctl(fd_.Get(), TIOCMGET, &lines) == 0;
  int raise = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_.Get(), TIOCMBIS, &raise);  // fails harmlessly where there are no modem lines
  if (hasModemLines_ && !AwaitLines(TIOCM_DSR, kOpenReadyLimit)) {
    throw RuntimeFailure(ErrorNumber::kDeviceTimeout,
                         Describe() + ", the board is not ready (no DSR)",
                         "the board is not ready (no DSR)");
  }
  CheckLineErrors();  // the counts so far are the baseline
  lineError_ = false;
  watched_.Start(this);
}

PosixSerialPort::~PosixSerialPort() {
  // Let the last command leave before the line closes.
  if (!hungUp_) ::tcdrain(fd_.Get());
  ::ioctl(fd_.Get(), TIOCNXCL);
}

std::string PosixSerialPort::Describe() const { return name_ + " (" + device_ + ")"; }

void PosixSerialPort::Configure() {
  termios settings{};
  if (::tcgetattr(fd_.Get(), &settings) != 0) {
    throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, Describe());
  }
  // Raw binary: every byte passes unchanged, no line ends, no XON/XOFF.
  ::cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
  settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  ::cfsetispeed(&settings, B9600);
  ::cfsetospeed(&settings, B9600);
  if (::tcsetattr(fd_.Get(), TCSANOW, &settings) != 0) {
    throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, Describe());
  }
}

bool PosixSerialPort::AwaitLines(int lines, Micros limit) {
  const Micros start = clock_.Now();
  for (;;) {
    int state = 0;
    if (::ioctl(fd_.Get(), TIOCMGET, &state) != 0) return true;
    if ((state & lines) == lines) return true;
    const Micros now = clock_.Now();
    if (now - start >= limit) return false;
    // Through the waiter, so the screen stays drawn and a signal still ends the program.
    waiter_.Wait({}, std::min(now + kModemPollStep, start + limit));
  }
}

bool PosixSerialPort::LinesReady() {
  CheckLineErrors();  // which reads the lines' change counts too
  if (countsSupported_ && readyTransitions_ == transitions_) return true;
  const std::array<int, 2> before = transitions_;
  int state = 0;
  if (::ioctl(fd_.Get(), TIOCMGET, &state) != 0) return true;
  if ((state & kReadyLines) == kReadyLines) {
    // Counted before the reading: a change after it shows at the next write.
    if (countsSupported_) readyTransitions_ = before;
    return true;
  }
  readyTransitions_.reset();
  return AwaitLines(TIOCM_CTS, kSendReadyLimit) && AwaitLines(TIOCM_DSR, kSendReadyLimit);
}

void PosixSerialPort::Write(std::string_view bytes) {
  if (hasModemLines_ && !LinesReady()) {
    throw RuntimeFailure(ErrorNumber::kDeviceTimeout,
                         Describe() + ", the board is not ready (CTS/DSR)");
  }
  if (hungUp_) throw LostLine(Describe());
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_.Get(), bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EIO) {
      hungUp_ = true;  // the device went away, or the far end of a pseudo-terminal
      throw LostLine(Describe());
    }
    if (errno != EAGAIN) throw RuntimeFailure(ErrorNumber::kDeviceIoError, Describe());
    pollfd out{fd_.Get(), POLLOUT, 0};
    const int ready = ::poll(&out, 1, kWriteStallMillis);
    if (ready == 0) throw RuntimeFailure(ErrorNumber::kDeviceTimeout, Describe());
  }
}

short PosixSerialPort::PollEvents() const { return Pollable() ? POLLIN : 0; }

void PosixSerialPort::OnPoll(short revents, std::size_t wanted) {
  const bool hungUp = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  const bool answerBegins = !hungUp && wanted > 1 && ring_.Count() == 0 && !unreadSince_;
  // The first character of an answer several characters long: the rest
  // cannot be there before its time, so all are read then, in one go.
  if (answerBegins && !fasterThanLine_) {
    unreadSince_ = clock_.Now();
    runStart_ = unreadSince_;
    return;
  }
  Pump();
  if (hungUp) StopPolling();
  // Part of an answer, read the moment it began: the line keeps the board's
  // pace again.
  if (answerBegins && ring_.Count() < wanted && !RunAhead(clock_.Now())) fasterThanLine_ = false;
}

std::optional<Micros> PosixSerialPort::RestDue(std::size_t wanted) const {
  const std::size_t have = ring_.Count();
  if (hungUp_ || have >= wanted || !runStart_) return std::nullopt;
  if (have == 0 && !unreadSince_) return std::nullopt;
  const std::size_t known = std::max<std::size_t>(have, 1);  // at least the one seen
  // The k-th character of a run comes k - 1 character times after the first
  // at the soonest. Once that time has passed the wait polls again, so a
  // late character is taken the moment it comes; a line that brought more
  // than that already is faster than the board's and is polled as it is.
  const Micros now = clock_.Now();
  if (now < *runStart_ + static_cast<Micros>(known - 1) * kCharacterTime) return std::nullopt;
  const auto last = static_cast<Micros>(std::min(wanted, known + kGatherLimit));
  const Micros due = *runStart_ + (last - 1) * kCharacterTime;
  if (due <= now) return std::nullopt;
  return due;
}

void PosixSerialPort::Pump() {
  if (hungUp_) return;
  char chunk[4096];
  // Bytes left in the kernel when poll() saw them began their run then.
  const bool newRun = ring_.Count() == 0 && !unreadSince_;
  unreadSince_.reset();
  bool arrived = false;
  // Only as much as the ring has room for: the rest waits in the kernel, and
  // nothing is lost until the kernel's own buffer overruns.
  while (ring_.Room() > 0) {
    const std::size_t asked = std::min(sizeof chunk, ring_.Room());
    const ssize_t got = ::read(fd_.Get(), chunk, asked);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EIO) hungUp_ = true;  // the far end of a pseudo-terminal closed
    if (got == 0) {
      // Nothing waiting reads as 0 too; only poll() tells a hang-up apart.
      pollfd state{fd_.Get(), POLLIN, 0};
      if (::poll(&state, 1, 0) == 1 && (state.revents & POLLHUP) != 0) hungUp_ = true;
    }
    if (got > 0) {
      ring_.Append(std::string_view(chunk, static_cast<std::size_t>(got)));
      arrived = true;
    }
    // Less than asked for: the kernel has no more now.
    if (got < static_cast<ssize_t>(asked)) {
      drainedAt_ = clock_.Now();
      break;
    }
  }
  if (!arrived) return;
  const Micros now = clock_.Now();
  if (newRun) runStart_ = now;
  if (RunAhead(now)) fasterThanLine_ = true;
  CheckLineErrors();  // errors come with received characters
}

bool PosixSerialPort::RunAhead(Micros now) const {
  if (!runStart_ || ring_.Count() == 0) return false;
  // A character of slack: the first was seen a moment after it came.
  const auto ahead = static_cast<Micros>(ring_.Count() - 1) * kCharacterTime;
  return now - *runStart_ + kCharacterTime < ahead;
}

bool PosixSerialPort::RecentlyDrained() const {
  return !unreadSince_ && drainedAt_ && clock_.Now() - *drainedAt_ < kCharacterTime;
}

void PosixSerialPort::CheckLineErrors() {
  if (!countsSupported_) return;
  serial_icounter_struct counts{};
  if (::ioctl(fd_.Get(), TIOCGICOUNT, &counts) != 0) {
    countsSupported_ = false;  // not a UART (a pseudo-terminal): nothing to count, ever
    return;
  }
  transitions_ = {counts.cts, counts.dsr};
  const std::array<int, 4> lineCounts{counts.frame, counts.parity, counts.overrun, counts.brk};
  if (countsKnown_ && lineCounts != lineCounts_) lineError_ = true;
  // Bytes the kernel had to drop because nobody took them in time.
  if (countsKnown_ && counts.buf_overrun != bufferOverruns_) overflowed_ = true;
  lineCounts_ = lineCounts;
  bufferOverruns_ = counts.buf_overrun;
  countsKnown_ = true;
}

std::size_t PosixSerialPort::BytesWaiting() {
  if (!RecentlyDrained()) Pump();
  return ring_.Count();
}

std::string PosixSerialPort::Read(std::size_t n) {
  if (ring_.Count() < n && !RecentlyDrained()) Pump();
  if (overflowed_) {
    overflowed_ = false;
    throw RuntimeFailure(ErrorNumber::kCommBufferOverflow, Describe());
  }
  if (lineError_) {
    lineError_ = false;
    throw RuntimeFailure(ErrorNumber::kDeviceIoError, Describe());
  }
  return ring_.Take(n);
}

}  // namespace zev
