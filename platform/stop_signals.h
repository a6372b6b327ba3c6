// SIGINT and SIGTERM for a program without a terminal: the handler only notes
// the signal and makes a pipe readable, so every wait that polls the pipe, in
// whichever thread, wakes and ends its work by unwinding.
#pragma once

#include "platform/unique_fd.h"

namespace zev {

class StopSignals {
 public:
  // One at a time: it owns the process's handlers of both signals while it lives.
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // Readable from the first signal on, and for good: the pipe is never
  // drained, so no wait can take the news away from another.
  int Fd() const { return read_.Get(); }
  // The first signal that came, or 0.
  int Received() const;
  // Raises ProgramExit(128 + signal) once a signal has come.
  void ThrowIfReceived() const;

 private:
  UniqueFd read_;
  UniqueFd write_;
};

}  // namespace zev
