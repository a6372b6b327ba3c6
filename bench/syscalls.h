// A process's system calls counted by strace -c, attached while it runs, so
// that what a front end asks of the kernel per block is measured, not guessed.
#pragma once

#include <cstdint>

#include "platform/unique_fd.h"
#include "tests/e2e/session.h"

namespace zev::bench {

class SyscallCount {
 public:
  // Returns once strace holds every thread of `pid`. Throws when strace is
  // missing or cannot attach.
  explicit SyscallCount(int pid);
  ~SyscallCount();
  SyscallCount(const SyscallCount&) = delete;
  SyscallCount& operator=(const SyscallCount&) = delete;

  // Ends the count (strace lets go of a process still running) and gives
  // the calls it saw.
  std::int64_t Finish();

 private:
  int strace_ = -1;
  UniqueFd pidFd_;
  e2e::TempDir dir_;
};

}  // namespace zev::bench
