/*
 * Counts a running process's system calls by attaching strace to it. The constructor returns only
 * once the kernel shows a tracer on the process, so calls made after it are counted. Finish ends
 * the trace and reads the total from the summary in the object's own directory; the destructor
 * kills a strace that was never finished.
 */
#include "bench/syscalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/child_process.h"

extern char** environ;

namespace zev::bench {

namespace {

constexpr const char* kStrace = "/usr/bin/strace";
constexpr e2e::Millis kAttachPatience{10000};

// Whether a tracer holds the process (TracerPid in /proc/<pid>/status).
bool Traced(int pid) {
  // A process that has gone gives no lines, and so counts as not traced.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The prefix is 10 characters long; stoi skips the blank after it.
    if (line.starts_with("TracerPid:")) return std::stoi(line.substr(10)) != 0;
  }
  return false;
}

// The calls of strace -c's summary: its "total" line, whose fourth column
// they are ("100.00 SECONDS USECS/CALL CALLS [ERRORS] total").
std::int64_t TotalCalls(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    // The errors column may be empty, so the count is taken from the left: "100.00 0.001 2 480
    // total" gives 480.
    if (fields.size() >= 5 && fields.back() == "total") return std::stoll(fields[3]);
  }
  throw std::runtime_error("no total in strace's summary " + path);
}

}  // namespace

SyscallCount::SyscallCount(int pid) {
  if (::access(kStrace, X_OK) != 0) {
    throw std::runtime_error("strace is missing: apt-get install strace");
  }
  // With -f the threads and children of the process are counted too.
  std::vector<std::string> words = {
      kStrace, "-c", "-f", "-q", "-o", (dir_.Path() / "count").string(), "-p", std::to_string(pid)};
  std::vector<char*> argv = e2e::child::Pointers(words);
  e2e::child::SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(actions.Get(), STDOUT_FILENO, STDERR_FILENO);
  strace_ = actions.Spawn(kStrace, argv, environ, "strace");
  pidFd_.Reset(e2e::child::OpenPidFd(strace_));
  const auto deadline = e2e::child::Clock::now() + kAttachPatience;
  // Spawning strace does not mean it has attached yet; calls made before that would be missed.
  while (!Traced(pid)) {
    if (e2e::child::Clock::now() >= deadline) {
      throw std::runtime_error("strace did not attach to " + std::to_string(pid));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

SyscallCount::~SyscallCount() {
  if (strace_ > 0) e2e::child::Stop(strace_, pidFd_.Get(), SIGKILL);
}

std::int64_t SyscallCount::Finish() {
  // strace ends by itself with its process; else SIGINT lets go and sums up.
  if (!e2e::child::AwaitEnd(strace_, pidFd_.Get(), e2e::Millis(0))) {
    ::kill(strace_, SIGINT);
    if (!e2e::child::AwaitEnd(strace_, pidFd_.Get(), e2e::child::kStopPatience)) {
      throw std::runtime_error("strace did not end");
    }
  }
  // Set before the summary is read, which may throw: the destructor must not signal a process
  // already ended.
  strace_ = -1;
  return TotalCalls((dir_.Path() / "count").string());
}

}  // namespace zev::bench
