// The surroundings of a console run: its temporary directory, the board
// process behind its serial line, or a line with no board.
#include <fcntl.h>
#include <stdlib.h>

#include <array>
#include <fstream>
#include <iterator>

#include "tests/e2e/child_process.h"
#include "tests/e2e/session.h"

// Each type here takes its resource in the constructor and gives it back in the destructor, so a
// test that fails halfway still cleans up. BoardProcess makes its link inside a directory the
// caller owns, which therefore has to outlive it. Its constructor returns only once the board has
// announced itself, so the link can be opened at once. SilentLine keeps the master side of a
// terminal pair, which its flooding thread and Received share.
extern char** environ;

namespace zev::e2e {

using Clock = child::Clock;

// ---------------------------------------------------------------- TempDir

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zev_e2e.XXXXXX").string();
  // mkdtemp replaces the X's in place, so the string holds the real name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) child::Fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::optional<std::string> TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order; sorting lets a test compare with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// ----------------------------------------------------------- BoardProcess

BoardProcess::BoardProcess(const fs::path& dir, const std::vector<std::string>& options) {
  std::array<int, 2> pipeEnds{};
  if (::pipe2(pipeEnds.data(), O_CLOEXEC) != 0) child::Fail("pipe");
  out_.Reset(pipeEnds[0]);
  UniqueFd write(pipeEnds[1]);
  const std::string wanted = (dir / "board.tty").string();
  std::vector<std::string> words = {ZEVBOARD_PATH, "--link", wanted};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv = child::Pointers(words);

  child::SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.Get(), write.Get(), STDOUT_FILENO);
  pid_ = actions.Spawn(ZEVBOARD_PATH, argv, environ, ZEVBOARD_PATH);
  pidFd_.Reset(child::OpenPidFd(pid_));
  // With our copy of the write end closed, a board that exits early ends the read below with 0
  // instead of using up the whole wait.
  write.Reset();

  // zevboard prints the link, then the terminal behind it, one line each.
  std::string printed;
  const auto deadline = Clock::now() + kPatience;
  // The two lines may arrive in pieces. A time-out, end of file or error just leaves the loop, and
  // the check after it decides.
  while (std::count(printed.begin(), printed.end(), '\n') < 2) {
    pollfd p{out_.Get(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(child::Remaining(deadline).count())) <= 0) break;
    std::array<char, 512> buffer{};
    const ssize_t got = ::read(out_.Get(), buffer.data(), buffer.size());
    if (got <= 0) break;
    printed.append(buffer.data(), static_cast<std::size_t>(got));
  }
  // "/tmp/d/board.tty\n/dev/pts/7\n" has its first newline at 16, so the terminal starts at 17.
  // With no newline, npos + 1 wraps to 0 and the check below rejects the text.
  link_ = printed.substr(0, printed.find('\n'));
  const std::size_t second = printed.find('\n') + 1;
  terminal_ = printed.substr(second, printed.find('\n', second) - second);
  // A constructor that throws gets no destructor call, so the child is stopped here.
  if (std::count(printed.begin(), printed.end(), '\n') < 2 || link_ != wanted) {
    child::Stop(pid_, pidFd_.Get(), SIGKILL);
    pid_ = -1;
    throw std::runtime_error("zevboard did not print its link; it printed: " + printed);
  }
}

BoardProcess::~BoardProcess() { child::Stop(pid_, pidFd_.Get(), SIGTERM); }

// ------------------------------------------------------------- SilentLine

SilentLine::SilentLine() {
  // O_NONBLOCK lets Received stop at an empty line and keeps the flooding thread from hanging in
  // write.
  master_.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!master_.Valid() || ::grantpt(master_.Get()) != 0 || ::unlockpt(master_.Get()) != 0) {
    child::Fail("posix_openpt");
  }
  path_ = ::ptsname(master_.Get());
}

SilentLine::~SilentLine() {
  // The thread uses the bare descriptor number, so it must end before master_ closes it.
  if (flood_.joinable()) {
    flood_.request_stop();
    flood_.join();
  }
}

void SilentLine::Flood(char byte) {
  const int master = master_.Get();
  flood_ = std::jthread([master, byte](const std::stop_token& stop) {
    const std::string burst(4096, byte);
    while (!stop.stop_requested()) {
      pollfd room{master, POLLOUT, 0};
      // The 20 ms limit lets a stop request be noticed even while nobody reads the line.
      if (::poll(&room, 1, 20) <= 0) continue;
      if ((room.revents & (POLLERR | POLLNVAL)) != 0) return;
      // A partial write needs no follow-up, since all bytes of the burst are equal.
      if (::write(master, burst.data(), burst.size()) < 0 && errno != EAGAIN) return;
    }
  });
}

std::string SilentLine::Received() {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(master_.Get(), buffer.data(), buffer.size());
    if (got <= 0) break;
    received_.append(buffer.data(), static_cast<std::size_t>(got));
  }
  // Bytes read stay in received_, so a later call returns the earlier ones too.
  return received_;
}

}  // namespace zev::e2e
