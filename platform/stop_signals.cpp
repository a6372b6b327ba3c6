#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>

#include <array>
#include <cerrno>

#include "platform/error_number.h"

namespace zev {

namespace {

constexpr std::array<int, 2> kStopSignals = {SIGINT, SIGTERM};

// What the handler may touch lives here, once per process.
volatile sig_atomic_t gReceived = 0;
volatile sig_atomic_t gWakeFd = -1;
struct sigaction gPrevious[NSIG];

void OnStopSignal(int signal) {
  const int saved = errno;
  if (gReceived == 0) gReceived = signal;
  if (gWakeFd >= 0) {
    const char byte = 1;
    const ssize_t written = ::write(gWakeFd, &byte, 1);  // one byte is enough to stay readable
    static_cast<void>(written);
  }
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw RuntimeFailure(ErrorNumber::kTooManyFiles, "signal pipe");
  }
  read_.Reset(ends[0]);
  write_.Reset(ends[1]);
  gReceived = 0;
  gWakeFd = ends[1];
  for (int signal : kStopSignals) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, &gPrevious[signal]);
  }
}

StopSignals::~StopSignals() {
  for (int signal : kStopSignals) sigaction(signal, &gPrevious[signal], nullptr);
  gWakeFd = -1;
}

int StopSignals::Received() const { return gReceived; }

void StopSignals::ThrowIfReceived() const {
  if (const int signal = gReceived; signal != 0) throw ProgramExit(128 + signal);
}

}  // namespace zev
