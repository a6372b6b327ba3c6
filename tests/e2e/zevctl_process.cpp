#include "tests/e2e/zevctl_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include <array>

#include "tests/e2e/child_process.h"

extern char** environ;

namespace zev::e2e {

namespace {

std::array<UniqueFd, 2> Pipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) child::Fail("pipe");
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// Appends what the descriptor has; false at its end.
bool Drain(UniqueFd& fd, std::string& text) {
  std::array<char, 65536> buffer{};
  const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
  if (got > 0) {
    text.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && errno == EAGAIN) return true;
  fd.Reset();  // its end; a pseudo-terminal reports EIO once the child has gone
  return false;
}

}  // namespace

CtlProcess::CtlProcess(const fs::path& dir, const std::vector<std::string>& args,
                       const CtlSetup& setup)
    : input_(setup.input), started_(std::chrono::steady_clock::now()) {
  auto [outRead, outWrite] = Pipe();
  auto [inRead, inWrite] = Pipe();
  UniqueFd errRead;
  UniqueFd errWrite;
  if (setup.errorOnTerminal) {
    errRead.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!errRead.Valid() || ::grantpt(errRead.Get()) != 0 || ::unlockpt(errRead.Get()) != 0) {
      child::Fail("posix_openpt");
    }
    errWrite.Reset(::open(::ptsname(errRead.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    const winsize size{.ws_row = 25, .ws_col = setup.columns, .ws_xpixel = 0, .ws_ypixel = 0};
    ::ioctl(errRead.Get(), TIOCSWINSZ, &size);
  } else {
    auto [read, write] = Pipe();
    errRead = std::move(read);
    errWrite = std::move(write);
  }

  const std::string program = setup.program.value_or(ZEVCTL_PATH);
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = child::Pointers(words);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const auto& [name, value] : setup.environment) env.push_back(name + "=" + value);
  std::vector<char*> envp = child::Pointers(env);

  child::SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.Get(), inRead.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), outWrite.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), errWrite.Get(), STDERR_FILENO);
  if (!setup.outputFile.empty()) {
    posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, setup.outputFile.c_str(),
                                     O_WRONLY, 0);
  }
  for (const int fd : setup.closed) posix_spawn_file_actions_addclose(actions.Get(), fd);
  posix_spawn_file_actions_addchdir_np(actions.Get(), dir.c_str());
  pid_ = actions.Spawn(program, argv, envp.data(), program);
  pidFd_.Reset(child::OpenPidFd(pid_));
  out_ = std::move(outRead);
  err_ = std::move(errRead);
  in_ = std::move(inWrite);
  for (const UniqueFd* fd : {&out_, &err_, &in_}) ::fcntl(fd->Get(), F_SETFL, O_NONBLOCK);
  if (input_.empty()) in_.Reset();
}

CtlProcess::~CtlProcess() {
  if (!status_) child::Stop(pid_, pidFd_.Get(), SIGKILL);
}

void CtlProcess::Signal(int signal) const {
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

void CtlProcess::Resize(unsigned short columns) const {
  const winsize size{.ws_row = 25, .ws_col = columns, .ws_xpixel = 0, .ws_ypixel = 0};
  ::ioctl(err_.Get(), TIOCSWINSZ, &size);
  Signal(SIGWINCH);  // it has no controlling terminal to be told by
}

bool CtlProcess::PumpOnce(Millis timeout) {
  std::array<pollfd, 4> fds{};
  nfds_t count = 0;
  const auto add = [&](const UniqueFd& fd, short events) {
    if (fd.Valid()) fds[count++] = {fd.Get(), events, 0};
  };
  add(out_, POLLIN);
  add(err_, POLLIN);
  add(in_, POLLOUT);
  if (!status_) add(pidFd_, POLLIN);
  if (count == 0) return false;
  ::poll(fds.data(), count, static_cast<int>(timeout.count()));
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == out_.Get()) Drain(out_, outText_);
    if (fds[i].fd == err_.Get()) Drain(err_, errText_);
    if (fds[i].fd == in_.Get()) {
      const ssize_t sent =
          ::write(in_.Get(), input_.data() + inputSent_, input_.size() - inputSent_);
      if (sent > 0) inputSent_ += static_cast<std::size_t>(sent);
      if (sent < 0 && errno != EAGAIN) in_.Reset();
      if (inputSent_ == input_.size()) in_.Reset();
    }
    if (fds[i].fd == pidFd_.Get()) status_ = child::AwaitEnd(pid_, pidFd_.Get(), Millis(0));
  }
  return true;
}

bool CtlProcess::WaitForError(const std::string& text, Millis timeout) {
  const auto deadline = child::Clock::now() + timeout;
  while (errText_.find(text) == std::string::npos) {
    const Millis left = child::Remaining(deadline);
    if (left.count() == 0 || !PumpOnce(std::min(left, Millis(50)))) {
      return errText_.find(text) != std::string::npos;
    }
  }
  return true;
}

CtlResult CtlProcess::Finish(Millis timeout) {
  const auto deadline = child::Clock::now() + timeout;
  // Until it has ended and both streams are closed (a pseudo-terminal gives
  // its last bytes before it reports its end).
  while ((!status_ || out_.Valid() || err_.Valid()) && child::Remaining(deadline).count() > 0) {
    PumpOnce(std::min(child::Remaining(deadline), Millis(50)));
  }
  if (!status_) {
    child::Stop(pid_, pidFd_.Get(), SIGKILL);
    status_ = ExitStatus{-1, SIGKILL};
  }
  return {*status_, outText_, errText_,
          std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - started_)};
}

CtlResult RunZevctl(const fs::path& dir, const std::vector<std::string>& args,
                    const CtlSetup& setup) {
  return CtlProcess(dir, args, setup).Finish();
}

}  // namespace zev::e2e
