// build/zevboard as the console and the scripts see it: the link it prints,
// the board behind it across console runs, its ends by signal, its refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

// Reads from fd until `n` bytes came, the end, or the patience ran out.
std::string ReadSome(int fd, std::size_t n) {
  std::string out;
  const auto deadline = Clock::now() + kPatience;
  while (out.size() < n && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) {
      continue;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), std::min(buffer.size(), n - out.size()));
    if (got <= 0) {
      break;
    }
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return out;
}

// Reads whole lines from fd until `count` of them came or the patience ran out.
std::string ReadLines(int fd, int count) {
  std::string out;
  while (std::count(out.begin(), out.end(), '\n') < count) {
    const std::string more = ReadSome(fd, 1);
    if (more.empty()) {
      break;
    }
    out += more;
  }
  return out;
}

struct Process {
  pid_t pid = -1;
  int out = -1;  // its stdout
  int err = -1;  // its stderr
};

Process Start(const std::vector<std::string>& args) {
  std::array<int, 2> outPipe{};
  std::array<int, 2> errPipe{};
  EXPECT_EQ(::pipe(outPipe.data()), 0);
  EXPECT_EQ(::pipe(errPipe.data()), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // Nothing else: a descriptor of another test's process kept open here
  // would hide that process's end.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<std::string> words = {ZEVBOARD_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  Process process;
  EXPECT_EQ(::posix_spawn(&process.pid, ZEVBOARD_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  process.out = outPipe[0];
  process.err = errPipe[0];
  return process;
}

// Waits for the end; the exit status, or -1 when it did not end in time.
int Wait(Process& process) {
  const auto deadline = Clock::now() + kPatience;
  int status = 0;
  while (Clock::now() < deadline) {
    if (::waitpid(process.pid, &status, WNOHANG) == process.pid) {
      ::close(process.out);
      ::close(process.err);
      process.pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::usleep(10000);
  }
  return -1;
}

// Signals the process, never anything else: kill() with a pid of 0 or -1
// would reach the whole process group or every process.
bool Signal(const Process& process, int signal) {
  return process.pid > 0 && ::kill(process.pid, signal) == 0;
}

class Zevboard : public testing::Test {
 protected:
  Zevboard() : dir(fs::temp_directory_path() / ("zevboard_test." + std::to_string(::getpid()))) {
    fs::create_directories(dir);
    link = (dir / "board.tty").string();
  }
  ~Zevboard() override {
    if (board.pid > 0) {
      Signal(board, SIGKILL);
      Wait(board);
    }
    fs::remove_all(dir);
  }

  // Starts the board and reads the two lines it prints.
  std::string StartBoard(std::vector<std::string> args) {
    args.insert(args.begin(), {"--link", link});
    board = Start(args);
    return ReadLines(board.out, 2);
  }

  // One console run: open the port, say something, read the answer, close.
  std::string Talk(const std::string& sent, std::size_t expected) {
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0) << "cannot open " << link;
    if (fd < 0) {
      return {};
    }
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    EXPECT_EQ(::write(fd, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    std::string answer = ReadSome(fd, expected);
    ::close(fd);
    return answer;
  }

  fs::path dir;
  std::string link;
  Process board;
};

TEST_F(Zevboard, PrintsTheLinkAndAnswersBehindIt) {
  const std::string lines = StartBoard({"--model", "131"});
  const std::string slave = fs::read_symlink(link).string();
  EXPECT_EQ(lines.substr(0, lines.find('\n') + 1), link + "\n");
  EXPECT_EQ(lines.substr(lines.find('\n') + 1), slave + "\n");
  EXPECT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  EXPECT_EQ(Talk("S", 14), "SZEV131 V2.001");
  // Every byte passes raw, both ways: the whole 27C128 of the demo EPR1.
  const std::string read = Talk("L1", 3 + 16384 + 4);
  ASSERT_EQ(read.size(), 3u + 16384 + 4);
  EXPECT_EQ(read.substr(0, 6), "L12\x03\x0A\x11");
  EXPECT_EQ(read.substr(read.size() - 4), "E000");
}

TEST_F(Zevboard, KeepsTheBoardAcrossConsoleRuns) {
  StartBoard({"--mach", "pattern", "--erase-delay", "0"});
  EXPECT_EQ(Talk("VM", 3), "VMN");
  EXPECT_EQ(Talk("E", 2), "EO");
  EXPECT_EQ(Talk("VM", 3), "VMO");
  EXPECT_EQ(Talk("S", 14), "SZEV130 V2.001");
}

TEST_F(Zevboard, PacesAt9600Baud) {
  StartBoard({"--baud", "9600", "--epr1", "27C64"});
  // 3 + 8192 + 4 characters of 11 bits: 9.39 s at 9600 baud; a read of the
  // first 1000 characters must take at least 1000 x 1.146 ms.
  const auto start = Clock::now();
  const std::string answer = Talk("L1", 1000);
  EXPECT_EQ(answer.size(), 1000u);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1145));
}

TEST_F(Zevboard, EndsOnEachStopSignalAndRemovesTheLink) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    StartBoard({});
    ASSERT_TRUE(fs::is_symlink(link));
    ASSERT_TRUE(Signal(board, signal));
    EXPECT_EQ(Wait(board), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  }
}

TEST_F(Zevboard, ReplacesAnOldLinkButNeverAFile) {
  fs::create_symlink("/nonexistent", link);
  StartBoard({});
  EXPECT_NE(fs::read_symlink(link), "/nonexistent");
  Signal(board, SIGTERM);
  EXPECT_EQ(Wait(board), 0);

  std::ofstream(link) << "keep me";
  Process refused = Start({"--link", link});
  const std::string error = ReadSome(refused.err, 200);
  EXPECT_EQ(Wait(refused), 1);
  EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
  std::ifstream kept(link);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

TEST_F(Zevboard, HelpAndBadOptions) {
  Process help = Start({"--help"});
  const std::string text = ReadSome(help.out, 100000);
  EXPECT_EQ(Wait(help), 0);
  EXPECT_NE(text.find("--link PATH"), std::string::npos);
  EXPECT_NE(text.find("--mach-out-of-range V"), std::string::npos);

  Process version = Start({"--version"});
  const std::string printed = ReadSome(version.out, 200);
  EXPECT_EQ(Wait(version), 0);
  EXPECT_EQ(printed, "zevboard " ZEV_VERSION "\n");

  Process bad = Start({"--model", "999"});
  const std::string error = ReadSome(bad.err, 200);
  EXPECT_EQ(Wait(bad), 2);
  EXPECT_EQ(error, "zevboard: --model: expected 130 or 131, got '999'\n");
}

}  // namespace
