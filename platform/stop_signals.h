// The signals that end a program without a terminal (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, and SIGUSR1 and SIGALRM, whose default is to end it too): the
// handler only notes the signal and makes a pipe readable, so every wait that
// polls the pipe, in whichever thread, wakes and ends its work by unwinding,
// and the program can remove its temporaries and write its record.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace zev {

// Defers the stop signals from now until StopSignals takes them over: for a
// file created just before, which a signal must not leave behind.
void HoldStopSignals();

// The exit status of a program ended by `signal`, as shells report it.
constexpr int SignalExitStatus(int signal) { return 128 + signal; }

// "SIGTERM" for SIGTERM; "signal N" for one that is not a stop signal.
std::string StopSignalName(int signal);

class StopSignals {
 public:
  // One at a time: it owns the process's handlers of these signals while it
  // lives. Releases what HoldStopSignals deferred, into its handler.
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // Readable from the first signal on, and for good: the pipe is never
  // drained, so no wait can take the news away from another.
  int Fd() const { return read_.Get(); }
  // The first signal that came, or 0.
  int Received() const;
  // Raises ProgramExit with the signal's exit status once a signal has come.
  void ThrowIfReceived() const;

 private:
  UniqueFd read_;
  UniqueFd write_;
};

}  // namespace zev
