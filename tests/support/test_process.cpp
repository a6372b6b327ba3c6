/*
 * Starts a child by fork or posix_spawnp and holds it by its pid and a pidfd, a descriptor that
 * turns readable when the process ends. Wait polls that descriptor for at most the given time,
 * reaps the child and sets both numbers to -1. A second Wait, or the destructor after one, then
 * finds pid_ negative and returns at once.
 */
#include "tests/support/test_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace zev::test {

TestProcess::TestProcess(int pid)
    : pid_(pid), pidFd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {
  if (pidFd_ < 0) throw std::runtime_error(std::string("pidfd_open: ") + std::strerror(errno));
}

// With -1 left behind, the destructor of the moved-from object does nothing instead of killing the
// child that now has another owner.
TestProcess::TestProcess(TestProcess&& other) noexcept : pid_(other.pid_), pidFd_(other.pidFd_) {
  other.pid_ = -1;
  other.pidFd_ = -1;
}

TestProcess TestProcess::Fork(const std::function<int()>& body) {
  // Text still buffered at the fork would be copied into the child and come out twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    const int status = body();
    // _exit does not flush stdio, so what the body printed is written out here.
    std::fflush(nullptr);
    ::_exit(status);
  }
  return TestProcess(pid);
}

TestProcess TestProcess::Spawn(const std::vector<std::string>& words, const std::string& folder,
                               const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  // File actions run in the order added: 1 must be the output file before 2 is made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  // argv points into `copies`, which must stay as it is until the spawn returns.
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error(words[0] + ": " + std::strerror(error));
  return TestProcess(pid);
}

int TestProcess::Wait(std::chrono::milliseconds patience) {
  if (pid_ < 0) return -1;
  pollfd ended{pidFd_, POLLIN, 0};
  int status = -1;
  if (::poll(&ended, 1, static_cast<int>(patience.count())) == 1) {
    int raw = 0;
    if (::waitpid(pid_, &raw, 0) == pid_ && WIFEXITED(raw)) status = WEXITSTATUS(raw);
  } else {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(pidFd_);
  pid_ = -1;
  pidFd_ = -1;
  return status;
}

// Zero patience: a child that has ended is reaped, one still running is killed.
TestProcess::~TestProcess() { Wait(std::chrono::milliseconds(0)); }

}  // namespace zev::test
