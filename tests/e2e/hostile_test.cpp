// A hostile world around the console: a board that never stops sending, a
// line that goes dead and comes back, a second console on the same port,
// surroundings it cannot work in. Each ends cleanly or carries on.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <array>

#include "tests/e2e/child_process.h"
#include "tests/e2e/e2e_test_support.h"

extern char** environ;

namespace zev::e2e {
namespace {

// A board that streams without pause cannot hold the console: it reaches the
// menu, takes keys, and a stop signal ends it with the terminal restored.
TEST(Hostile, ABoardThatNeverStopsSendingCannotHoldTheConsole) {
  Session s(kNoBoard);
  Console& c = s.console;
  ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
  s.line->Flood('x');
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(Shows(c, 25, 3, "xxxxxxxxxxxx", {11, 7}));
  // An operation's wrong answer, a key, and back through the flush.
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "flood"));
  ASSERT_TRUE(PromptShown(c));
  c.Type("x");
  ASSERT_TRUE(MenuShown(c));
  ASSERT_TRUE(c.Signal(SIGTERM));
  EXPECT_TRUE(EndsWith(c, 128 + SIGTERM));
}

TEST(Hostile, AStopSignalEndsTheConsoleWhileTheBoardFloodsIt) {
  Session s(kNoBoard);
  Console& c = s.console;
  ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
  s.line->Flood('x');
  c.Pump(Millis(50));
  ASSERT_TRUE(c.Signal(SIGTERM));
  EXPECT_TRUE(EndsWith(c, 128 + SIGTERM));
}

// The board's device goes away in the middle of a reading: the wait ends
// with the line error, the older file stays. Its port is opened again at the
// next title: an error while nothing is there, the board once it is back.
TEST(Hostile, ALostLineIsALineErrorAndABoardPluggedBackInIsFound) {
  Session s({"--baud", "9600", "--epr1", "27C256:pattern"});
  Console& c = s.console;
  constexpr std::string_view kOld = "the file of an earlier read";
  s.dir.Write("KEEP.BIN", kOld);
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "keep"));
  ASSERT_TRUE(Appears(c, 14, 30, "TRANSFERT    2 / 128 "));
  s.board.reset();
  ASSERT_TRUE(Appears(c, 12, 31, " ERREUR TYPE:  57 "));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_EQ(s.dir.Read("KEEP.BIN"), kOld);
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"KEEP.BIN"});
  c.Type("x");
  ASSERT_TRUE(Appears(c, 12, 31, " ERREUR TYPE:  68 "));
  ASSERT_TRUE(PromptShown(c));
  s.board.emplace(s.dir.Path(), std::vector<std::string>{});
  c.Type("x");
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(Shows(c, 25, 3, "ZEV130 V2.00", {11, 7}));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
}

// An adapter pulled and plugged back in comes under another ttyUSB number,
// with the same /dev/serial/by-id name (here a scratch machine's, through
// ZEV_PORTS_ROOT): the console, given the old number, finds the board again
// at the next title by that name.
TEST(Hostile, AnAdapterBackUnderAnotherNumberIsFoundByItsByIdName) {
  TempDir machine;
  const fs::path dev = machine.Path() / "dev";
  const fs::path byId = dev / "serial" / "by-id" / "usb-ZEV_Board_A1-if00-port0";
  fs::create_directories(byId.parent_path());
  TempDir first;
  std::optional<BoardProcess> board;
  board.emplace(first.Path(), std::vector<std::string>{});
  fs::create_symlink(board->Terminal(), dev / "ttyUSB0");
  fs::create_symlink(board->Terminal(), byId);
  TempDir work;
  ::setenv("ZEV_PORTS_ROOT", machine.Path().c_str(), 1);
  Console c(work.Path(), (dev / "ttyUSB0").string(), {});
  ::unsetenv("ZEV_PORTS_ROOT");
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(Shows(c, 25, 3, "ZEV130 V2.00", {11, 7}));
  // Pulled: the device and its by-id name go with it.
  board.reset();
  fs::remove(dev / "ttyUSB0");
  fs::remove(byId);
  c.Type("6");
  ASSERT_TRUE(Appears(c, 12, 31, " ERREUR TYPE:  57 "));
  ASSERT_TRUE(PromptShown(c));
  // Plugged back as ttyUSB1; another identity, to tell the two boards apart.
  TempDir second;
  board.emplace(second.Path(), std::vector<std::string>{"--identity", "ZEV130 V2.99"});
  fs::create_symlink(board->Terminal(), dev / "ttyUSB1");
  fs::create_symlink(board->Terminal(), byId);
  c.Type("x");
  ASSERT_TRUE(Appears(c, 25, 3, "ZEV130 V2.99"));
  ASSERT_TRUE(MenuShown(c));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
}

// Two consoles on one board would take each other's replies: the second one
// is refused at the opening and the first goes on.
TEST(Hostile, ASecondConsoleOnTheSamePortIsRefused) {
  Session s;
  ASSERT_TRUE(MenuShown(s.console));
  Console second(s.dir.Path(), s.board->Link(), {});
  const std::optional<ExitStatus> status = second.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (ExitStatus{1, 0}));
  EXPECT_NE(second.Output().find("device busy"), std::string::npos) << second.Output();
  EXPECT_EQ(second.TerminalLeftUnrestored(), "");
  s.console.Type("1");
  ASSERT_TRUE(EnterName(s.console, "still"));
  ASSERT_TRUE(PromptShown(s.console));
  EXPECT_TRUE(s.dir.Read("STILL.BIN"));
}

// Standard output into a pipe nobody reads: writes fail, the console does
// not die of it, and a stop signal still ends it cleanly.
TEST(Hostile, OutputIntoAClosedPipeIsNoReasonToDie) {
  SilentLine line;
  TempDir dir;
  Console c(dir.Path(), line.Path(), {}, {.outputToClosedPipe = true});
  // Nothing comes back on the terminal to wait on: watch the line instead.
  for (int i = 0; i < 200 && line.Received().empty(); ++i) c.Pump(Millis(50));
  EXPECT_EQ(line.Received(), "S");
  EXPECT_TRUE(c.Running());
  ASSERT_TRUE(c.Signal(SIGTERM));
  const std::optional<ExitStatus> status = c.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (ExitStatus{128 + SIGTERM, 0}));
  EXPECT_EQ(c.TerminalLeftUnrestored(), "");
}

// A terminal that cannot place the cursor is refused before anything is
// drawn, in one line.
TEST(Hostile, ATerminalThatCannotPlaceTheCursorIsRefused) {
  const std::optional<std::string> kTerms[] = {"dumb", std::nullopt, "no-such-terminal"};
  for (const auto& term : kTerms) {
    SCOPED_TRACE(term.value_or("(unset)"));
    SilentLine line;
    TempDir dir;
    Console c(dir.Path(), line.Path(), {}, {.term = term});
    const std::optional<ExitStatus> status = c.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (ExitStatus{1, 0}));
    EXPECT_TRUE(c.Output().starts_with("zevprog: cannot use this terminal")) << c.Output();
    EXPECT_EQ(std::count(c.Output().begin(), c.Output().end(), '\n'), 1) << c.Output();
    EXPECT_EQ(line.Received(), "");
  }
}

// What zevprog writes to standard error, and how it ends, with standard
// input taken from `input` (standard output goes to the same pipe).
struct Refusal {
  std::optional<ExitStatus> status;
  std::string printed;
};
Refusal RunWithInput(int input) {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) child::Fail("pipe");
  UniqueFd read(ends[0]);
  UniqueFd write(ends[1]);
  child::SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.Get(), input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), write.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), write.Get(), STDERR_FILENO);
  std::vector<std::string> words = {ZEVPROG_PATH};
  std::vector<char*> argv = child::Pointers(words);
  const pid_t pid = actions.Spawn(ZEVPROG_PATH, argv, environ, ZEVPROG_PATH);
  UniqueFd pidFd(child::OpenPidFd(pid));
  write.Reset();
  Refusal result;
  result.status = child::AwaitEnd(pid, pidFd.Get(), kPatience);
  if (!result.status) child::Stop(pid, pidFd.Get(), SIGKILL);
  std::array<char, 512> buffer{};
  ssize_t got = 0;
  while ((got = ::read(read.Get(), buffer.data(), buffer.size())) > 0) {
    result.printed.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return result;
}

// Input that is no keyboard would be read as end of file for ever: refused
// at the start, in one line.
TEST(Hostile, StandardInputThatIsNoTerminalIsRefused) {
  TempDir dir;
  dir.Write("input", "12345\n");
  std::array<int, 2> pipeEnds{};
  ASSERT_EQ(::pipe2(pipeEnds.data(), O_CLOEXEC), 0);
  UniqueFd pipeRead(pipeEnds[0]);
  UniqueFd pipeWrite(pipeEnds[1]);
  struct Input {
    const char* what;
    UniqueFd fd;
  };
  Input inputs[] = {
      {"/dev/null", UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC))},
      {"a file", UniqueFd(::open((dir.Path() / "input").c_str(), O_RDONLY | O_CLOEXEC))},
      {"a pipe", std::move(pipeRead)},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    ASSERT_TRUE(input.fd.Valid());
    const Refusal refusal = RunWithInput(input.fd.Get());
    ASSERT_TRUE(refusal.status) << "still running";
    EXPECT_EQ(*refusal.status, (ExitStatus{1, 0}));
    EXPECT_EQ(refusal.printed, "zevprog: standard input is not a terminal\n");
  }
}

}  // namespace
}  // namespace zev::e2e
