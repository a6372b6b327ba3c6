// Process plumbing shared by the session's parts: starting a child with only
// its standard streams, waiting for it with a time-out, stopping it, argument
// vectors. Children only, by their pid.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/session.h"

namespace zev::e2e::child {

using Clock = std::chrono::steady_clock;

// How long a stopped process may take to end before it is killed.
inline constexpr Millis kStopPatience{3000};

[[noreturn]] inline void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

inline int OpenPidFd(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

inline Millis Remaining(Clock::time_point deadline) {
  return std::max(Millis(0), std::chrono::duration_cast<Millis>(deadline - Clock::now()));
}

// Waits for the process behind pidFd to end and reaps it; nullopt on time-out.
inline std::optional<ExitStatus> AwaitEnd(int pid, int pidFd, Millis timeout) {
  pollfd p{pidFd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  int raw = 0;
  if (::waitpid(pid, &raw, 0) != pid) return std::nullopt;
  if (WIFSIGNALED(raw)) return ExitStatus{-1, WTERMSIG(raw)};
  return ExitStatus{WEXITSTATUS(raw), 0};
}

// Stops a child of ours: the signal, then SIGKILL when it does not end in time.
inline void Stop(int pid, int pidFd, int signal) {
  // kill() with 0 or -1 would reach the process group or every process.
  if (pid <= 0) return;
  ::kill(pid, signal);
  if (AwaitEnd(pid, pidFd, kStopPatience)) return;
  ::kill(pid, SIGKILL);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
}

inline std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The file actions of a child that keeps descriptors 0 to 2 only. Sessions
// start from parallel threads, and a pseudo-terminal or pipe end held by
// another session's child would keep that session's far end open: its end
// would never be seen.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  // For the caller's own actions (dup2, open, chdir), added before Spawn.
  posix_spawn_file_actions_t* Get() { return &actions_; }

  // Starts `path`; its pid, or a thrown failure naming `what`.
  pid_t Spawn(const std::string& path, std::vector<char*>& argv, char** envp,
              const std::string& what) {
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, path.c_str(), &actions_, nullptr, argv.data(), envp);
    if (error != 0) {
      errno = error;
      Fail("cannot start " + what);
    }
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace zev::e2e::child
