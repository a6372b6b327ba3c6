// build/zevctl as a process in a directory: its standard streams captured
// (standard error on a pipe, or on a pseudo-terminal to look like one),
// bytes fed to its standard input, a signal sent while it runs. Every wait
// has a time-out; the process is killed if it outlives its owner.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/e2e/session.h"

namespace zev::e2e {

struct CtlSetup {
  std::string input{};           // standard input, then its end
  bool errorOnTerminal = false;  // standard error a pseudo-terminal
  unsigned short columns = 80;   // of that terminal
  std::vector<int> closed{};     // standard descriptors it starts without
  std::string outputFile{};      // standard output on this file instead of a pipe
  std::vector<std::pair<std::string, std::string>> environment{};  // added to the caller's
  std::optional<std::string> program{};  // another build's zevctl; nullopt: this build's
};

struct CtlResult {
  ExitStatus status;
  std::string out;
  std::string err;
  Millis took{0};
};

class CtlProcess {
 public:
  CtlProcess(const fs::path& dir, const std::vector<std::string>& args, const CtlSetup& setup = {});
  ~CtlProcess();
  CtlProcess(const CtlProcess&) = delete;
  CtlProcess& operator=(const CtlProcess&) = delete;

  // Reads its output until `done` holds on standard error so far, or the time is up.
  bool WaitForError(const std::string& text, Millis timeout = kPatience);
  // Signals zevctl, never anything else.
  void Signal(int signal) const;
  // The terminal of standard error takes this width, and zevctl is told.
  void Resize(unsigned short columns) const;
  // zevctl's process id, for what /proc tells of it while it runs.
  int Pid() const { return pid_; }
  // Its end and all it wrote; status code -1 on time-out (it is then killed).
  CtlResult Finish(Millis timeout = Millis(120000));

 private:
  // One poll of the streams and the process; false once nothing can come.
  bool PumpOnce(Millis timeout);

  int pid_ = -1;
  UniqueFd pidFd_;
  UniqueFd out_;
  UniqueFd err_;
  UniqueFd in_;
  std::string input_;
  std::size_t inputSent_ = 0;
  std::optional<ExitStatus> status_;
  std::string outText_;
  std::string errText_;
  std::chrono::steady_clock::time_point started_;
};

// Runs zevctl to its end.
CtlResult RunZevctl(const fs::path& dir, const std::vector<std::string>& args,
                    const CtlSetup& setup = {});

}  // namespace zev::e2e
