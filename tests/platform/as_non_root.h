// Runs a piece of a test as a user who is not root, for the permission checks
// that root would pass anyway: the caller itself when it is not root, else
// user and group nobody (65534), in a child process.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace zev::test {

constexpr uid_t kNobody = 65534;

// What `action` returned (0 to 254) in the child; 128 + the signal when the
// child was killed, -1 when it could not run; nullopt when the child could
// not become another user.
inline std::optional<int> ExitStatusAsNonRoot(const std::function<int()>& action) {
  constexpr int kNoSuchUser = 255;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(kNoSuchUser);
    }
    // _exit, not exit: the child must not run the test framework's shutdown.
    ::_exit(action());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  if (WEXITSTATUS(status) == kNoSuchUser) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace zev::test
