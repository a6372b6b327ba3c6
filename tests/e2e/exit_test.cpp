// The ways out in the middle of an operation: a stop signal or a key during a
// transfer, F at a prompt. The terminal is given back, and no file is left
// half written or destroyed.
#include <signal.h>

#include "tests/e2e/e2e_test_support.h"

namespace zev::e2e {
namespace {

constexpr std::string_view kOld = "the file of an earlier read";

// Starts reading a 27C256 over a 9600-baud line (about 35 s) into KEEP.BIN,
// which already exists, and returns once block 2 is awaited.
testing::AssertionResult StartSlowRead(Session& s) {
  s.dir.Write("KEEP.BIN", kOld);
  Console& c = s.console;
  if (auto shown = MenuShown(c); !shown) return shown;
  c.Type("1");
  if (auto entered = EnterName(c, "keep"); !entered) return entered;
  return Appears(c, 14, 30, "TRANSFERT    2 / 128 ");
}

const std::vector<std::string> kSlowBoard = {"--baud", "9600", "--epr1", "27C256:pattern"};

TEST(Exit, StopSignalDuringATransferRestoresTheTerminalAndKeepsTheOldFile) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    Session s(kSlowBoard);
    Console& c = s.console;
    ASSERT_TRUE(StartSlowRead(s));
    ASSERT_TRUE(c.Signal(signal));
    EXPECT_TRUE(EndsWith(c, 128 + signal));
    EXPECT_TRUE(LeftOnTheShell(c));
    EXPECT_EQ(s.dir.Read("KEEP.BIN"), kOld);
    EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"KEEP.BIN", "board.tty"}));
  }
}

// A key while the blocks come ends the program as the operator asked.
TEST(Exit, KeyDuringATransferEndsTheProgramAndKeepsTheOldFile) {
  Session s(kSlowBoard);
  Console& c = s.console;
  ASSERT_TRUE(StartSlowRead(s));
  c.Type("x");
  EXPECT_TRUE(EndsWith(c, 0));
  // The key clears the screen before the end: the shell gets it clear.
  EXPECT_TRUE(LeftOnTheShell(c));
  EXPECT_EQ(s.dir.Read("KEEP.BIN"), kOld);
  EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"KEEP.BIN", "board.tty"}));
}

// F at an operation's prompt ends the program there, the screen as it stood.
TEST(Exit, FAtAPromptEndsTheProgramWithTheScreenLeftAsItWas) {
  Session s({"--epr1", "27C64:blank"});
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("6");
  ASSERT_TRUE(PromptShown(c));
  c.Type("F");
  EXPECT_TRUE(EndsWith(c, 0));
  ASSERT_TRUE(c.AtRestore());
  EXPECT_TRUE(Shows(*c.AtRestore(), 12, 30, " ** EPROM VIERGE ** ", {10, 0}));
  EXPECT_TRUE(LeftOnTheShell(c));
  EXPECT_TRUE(Shows(c, 24, 3, "ZEV130 V2.00", {11, 7}));
}

// Q clears the screen: the shell gets a clear terminal back.
TEST(Exit, QuitLeavesAClearTerminal) {
  Session s;
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
  const Screen shell = c.Now();
  for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(Trimmed(shell, row), "") << row;
}

}  // namespace
}  // namespace zev::e2e
