// The board on another machine: zevboard behind a real ser2net on the
// loopback address, reached through its raw TCP accepter (tcp:) and its
// telnet accepter with the COM-PORT-OPTION (rfc2217:), and the ways such a
// port fails.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/ser2net.h"
#include "tests/e2e/zevctl_process.h"
#include "tests/support/loopback.h"

namespace zev::e2e {
namespace {

constexpr Look kGreen{10, 0};

// ser2net is one of the tests' dependencies: where CI runs them, its
// absence is a failure, elsewhere a reason to skip.
class WithSer2net : public testing::Test {
 protected:
  void SetUp() override {
    if (!Ser2net::Program().empty()) return;
    if (std::getenv("CI") != nullptr) FAIL() << "ser2net is not installed (scripts/deps.sh)";
    GTEST_SKIP() << "ser2net is not installed (scripts/deps.sh installs it)";
  }
};

class Remote : public WithSer2net, public testing::WithParamInterface<Accepter> {};

std::string AccepterName(const testing::TestParamInfo<Accepter>& info) {
  return info.param == Accepter::kRaw ? "Tcp" : "Rfc2217";
}

INSTANTIATE_TEST_SUITE_P(Ser2net, Remote, testing::Values(Accepter::kRaw, Accepter::kRfc2217),
                         AccepterName);

// The console in its directory, the board and ser2net in theirs, stopped in
// the reverse order. A 27C256 image given is the board's EPR1. Without the
// console, the port is free for zevctl.
struct RemoteRig {
  RemoteRig(Accepter accepter, std::vector<std::string> boardOptions,
            const std::string& epr1Image = {}, bool withConsole = true) {
    if (!epr1Image.empty()) {
      boardDir.Write("epr1.bin", epr1Image);
      boardOptions.push_back("--epr1");
      boardOptions.push_back("27C256:" + (boardDir.Path() / "epr1.bin").string());
    }
    board.emplace(boardDir.Path(), boardOptions);
    server.emplace(boardDir.Path(), board->Terminal());
    if (withConsole) {
      console.emplace(dir.Path(), server->PortName(accepter), std::vector<std::string>{});
    }
  }

  TempDir dir;
  TempDir boardDir;
  std::optional<BoardProcess> board;
  std::optional<Ser2net> server;
  std::optional<Console> console;
};

// A 27C256 image with every byte value, in order and backwards, and what a
// line or a telnet layer could mangle: runs of 0xFF (telnet's IAC) and of
// 0x0D (CR), CR NUL, CR LF, IAC IAC.
std::string EveryValueImage() {
  std::string bytes;
  const std::string tricky("\r\0\r\n\xFF\xFF\r\xFF\0\r", 10);
  while (bytes.size() < 32768) {
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    bytes += Bytes(300, 0xFF) + tricky;
    for (int b = 255; b >= 0; --b) bytes += static_cast<char>(b);
    bytes += Bytes(300, 0x0D) + tricky;
  }
  bytes.resize(32768);
  return bytes;
}

// Identifies the board, reads EPR1 into a file, programs EPR2 from it and
// reads EPR2 back, reads the MACH, programs and verifies it from that file
// and reads it back: every byte value crosses both ways.
TEST_P(Remote, AWholeConsoleRun) {
  const std::string image = EveryValueImage();
  RemoteRig r(GetParam(), {"--epr2", "27C256:blank", "--mach", "pattern"}, image);
  Console& c = *r.console;
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(Shows(c, 25, 3, "ZEV130 V2.00", {11, 7}));

  c.Type("1");
  ASSERT_TRUE(EnterName(c, "all"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 14, 33, "CHEKSUM:&H" + Checksum(image), {14, 0}));
  EXPECT_TRUE(SameBytes(r.dir.Read("ALL.BIN"), image));
  ASSERT_TRUE(BackToMenu(c));

  c.Type("4");
  ASSERT_TRUE(PromptShown(c));
  c.Type(" ");
  ASSERT_TRUE(Pick(c, "ALL", "BIN"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK  ** ", kGreen));
  ASSERT_TRUE(BackToMenu(c));
  c.Type("2");
  ASSERT_TRUE(EnterName(c, "copy"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(SameBytes(r.dir.Read("COPY.BIN"), image));
  ASSERT_TRUE(BackToMenu(c));

  c.Type("3");
  ASSERT_TRUE(EnterName(c, "pat"));
  ASSERT_TRUE(PromptShown(c));
  ASSERT_TRUE(BackToMenu(c));
  c.Type("5");
  ASSERT_TRUE(Pick(c, "PAT", "MAC"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK ** ", {14, 1}));
  ASSERT_TRUE(BackToMenu(c));
  c.Type("3");
  ASSERT_TRUE(EnterName(c, "back"));
  ASSERT_TRUE(PromptShown(c));
  const std::optional<std::string> read = r.dir.Read("PAT.MAC");
  ASSERT_TRUE(read);
  EXPECT_TRUE(SameBytes(r.dir.Read("BACK.MAC"), *read));
  ASSERT_TRUE(BackToMenu(c));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
}

// The server goes away in the middle of a reading: a line error, the older
// file stays. The port is opened again at the next title: nothing listens
// (68), then the server is back with a board behind it and the menu returns.
TEST_P(Remote, AServerStoppedInTheMiddleOfATransfer) {
  RemoteRig r(GetParam(), {"--baud", "9600", "--epr1", "27C256:pattern"});
  Console& c = *r.console;
  constexpr std::string_view kOld = "the file of an earlier read";
  r.dir.Write("KEEP.BIN", kOld);
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "keep"));
  ASSERT_TRUE(Appears(c, 14, 30, "TRANSFERT    2 / 128 "));
  r.server->Stop();
  ASSERT_TRUE(Appears(c, 12, 31, " ERREUR TYPE:  57 "));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_EQ(r.dir.Read("KEEP.BIN"), kOld);
  EXPECT_EQ(r.dir.Names(), std::vector<std::string>{"KEEP.BIN"});
  c.Type("x");
  ASSERT_TRUE(Appears(c, 12, 31, " ERREUR TYPE:  68 "));
  ASSERT_TRUE(PromptShown(c));
  // A fresh board: the old one would go on with the reading it was asked for.
  r.board.reset();
  r.board.emplace(r.boardDir.Path(), std::vector<std::string>{});
  r.server->Start(r.board->Terminal());
  c.Type("x");
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(Shows(c, 25, 3, "ZEV130 V2.00", {11, 7}));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
}

// zevctl through the same server: a reading with every byte value, the
// MACH read and programmed back from its image.
TEST_P(Remote, ZevctlReadsAndProgramsThroughTheServer) {
  std::string image;
  for (int i = 0; i < 32768; ++i) image += static_cast<char>(i % 256);
  RemoteRig r(GetParam(), {"--mach", "pattern"}, image, false);
  const std::string port = r.server->PortName(GetParam());
  CtlResult read = CtlProcess(r.dir.Path(), {"-q", "-p", port, "read", "epr1", "e1.bin"}).Finish();
  EXPECT_EQ(read.status, (ExitStatus{0, 0})) << read.err;
  EXPECT_TRUE(SameBytes(r.dir.Read("e1.bin"), image));
  CtlResult mach = CtlProcess(r.dir.Path(), {"-q", "-p", port, "read", "mach", "m.mac"}).Finish();
  EXPECT_EQ(mach.status, (ExitStatus{0, 0})) << mach.err;
  CtlResult program =
      CtlProcess(r.dir.Path(), {"-q", "-p", port, "program", "mach", "m.mac"}).Finish();
  EXPECT_EQ(program.status, (ExitStatus{0, 0})) << program.err;
  EXPECT_NE(program.out.find("MACH"), std::string::npos) << program.out;
}

// The server stops in the middle of a reading: a link error, well within
// the time-out and a second, and no file.
TEST_P(Remote, ZevctlEndsWithALinkErrorWhenTheServerStops) {
  RemoteRig r(GetParam(), {"--baud", "9600", "--epr1", "27C256:pattern"}, {}, false);
  CtlProcess ctl(r.dir.Path(),
                 {"-t", "2", "-p", r.server->PortName(GetParam()), "read", "epr1", "e1.bin"});
  ASSERT_TRUE(ctl.WaitForError("10%"));
  r.server->Stop();
  const auto stopped = std::chrono::steady_clock::now();
  const CtlResult result = ctl.Finish();
  EXPECT_EQ(result.status, (ExitStatus{4, 0})) << result.err;
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, Millis(3000))
      << "the time-out and a second";
  EXPECT_EQ(r.dir.Names(), std::vector<std::string>{});
}

// A failure at the opening ends the console before its menu, with the
// reason on one line of standard error, and the terminal given back.
testing::AssertionResult EndsAtTheOpening(Console& c, std::string_view reason, Millis timeout) {
  const std::optional<ExitStatus> status = c.WaitForExit(timeout);
  if (!status) return testing::AssertionFailure() << "still running\n" << c.Now().Dump();
  if (!(*status == ExitStatus{1, 0})) return testing::AssertionFailure() << Describe(*status);
  const std::string& out = c.Output();
  for (const std::string_view part : {reason, std::string_view("(error 68)")}) {
    if (out.find(part) == std::string::npos) {
      return testing::AssertionFailure() << "no \"" << part << "\" in: " << out;
    }
  }
  if (const std::string left = c.TerminalLeftUnrestored(); !left.empty()) {
    return testing::AssertionFailure() << "terminal left with " << left;
  }
  return testing::AssertionSuccess();
}

TEST(RemoteOpening, NothingListeningIsDeviceUnavailable) {
  for (const char* kind : {"tcp", "rfc2217"}) {
    SCOPED_TRACE(kind);
    TempDir dir;
    const std::string port = std::string(kind) + ":127.0.0.1:" + std::to_string(FreeLoopbackPort());
    Console c(dir.Path(), port, {});
    EXPECT_TRUE(EndsAtTheOpening(c, "zevprog: COM2 (" + port + "): Connection refused", kPatience));
  }
}

// A server that takes the connection and never says a word: the opening
// gives up after its ten seconds.
TEST(RemoteOpening, AServerThatNeverAnswersTheNegotiation) {
  // The kernel completes the connection; nobody ever takes it.
  const test::LoopbackSocket listener = test::BindLoopback(1);
  TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  Console c(dir.Path(), "rfc2217:127.0.0.1:" + std::to_string(listener.port), {});
  ASSERT_TRUE(Appears(c, 12, 29, " ** TEST DE LA CARTE ** "));
  EXPECT_TRUE(
      EndsAtTheOpening(c, "no answer to the telnet negotiation within 10 s", 2 * kPatience));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
      << "gave up before its time";
}

}  // namespace
}  // namespace zev::e2e
