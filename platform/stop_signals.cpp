/*
 * Turns the stop signals into state that ordinary code can poll. The handler records the first
 * signal in a process-wide flag and writes a byte to a pipe, whose read end wakes waiting threads;
 * ThrowIfReceived then raises ProgramExit from normal code. HoldStopSignals may block the signals
 * earlier, and the StopSignals constructor unblocks them once its handlers stand.
 */
#include "platform/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/error_number.h"

namespace zev {

namespace {

struct StopSignal {
  int number;
  const char* name;
};
constexpr std::array<StopSignal, 6> kStopSignals = {{{SIGHUP, "SIGHUP"},
                                                     {SIGINT, "SIGINT"},
                                                     {SIGQUIT, "SIGQUIT"},
                                                     {SIGUSR1, "SIGUSR1"},
                                                     {SIGALRM, "SIGALRM"},
                                                     {SIGTERM, "SIGTERM"}}};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const StopSignal& signal : kStopSignals) sigaddset(&set, signal.number);
  return set;
}

// What the handler may touch lives here, once per process.
volatile sig_atomic_t gReceived = 0;
volatile sig_atomic_t gWakeFd = -1;
struct sigaction gPrevious[NSIG];

void OnStopSignal(int signal) {
  // The interrupted code may be about to read errno, which write can change.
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

void HoldStopSignals() {
  const sigset_t set = StopSet();
  // The mask belongs to the calling thread; threads it starts afterwards inherit it.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

std::string StopSignalName(int signal) {
  for (const StopSignal& stop : kStopSignals) {
    if (stop.number == signal) return stop.name;
  }
  return "signal " + std::to_string(signal);
}

StopSignals::StopSignals() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw RuntimeFailure(ErrorNumber::kTooManyFiles, "signal pipe");
  }
  read_.Reset(ends[0]);
  write_.Reset(ends[1]);
  gReceived = 0;
  // Set before the handlers are installed, so that the first signal already finds the pipe.
  gWakeFd = ends[1];
  for (const StopSignal& signal : kStopSignals) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal.number, &action, &gPrevious[signal.number]);
  }
  // Comes last: a signal held back until now is delivered here, to the new handler.
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignals::~StopSignals() {
  for (const StopSignal& signal : kStopSignals) {
    // Handlers go back before gWakeFd is cleared and the members close the pipe.
    sigaction(signal.number, &gPrevious[signal.number], nullptr);
  }
  gWakeFd = -1;
}

int StopSignals::Received() const { return gReceived; }

void StopSignals::ThrowIfReceived() const {
  // SIGTERM, 15, gives exit status 143.
  if (const int signal = gReceived; signal != 0) throw ProgramExit(SignalExitStatus(signal));
}

}  // namespace zev
