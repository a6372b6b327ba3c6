// zevctl's runs as scripts and benches see them: each exit status, standard
// output free of progress, JSON and the log read back field by field,
// several boards at once, a board gone silent, a stop signal mid-reading,
// and a JEDEC file programmed the console's way.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/jedec_fixtures.h"
#include "tests/support/text_lines.h"

namespace zev::e2e {
namespace {

using json = nlohmann::json;

using test::Lines;

TEST(ZevctlStatus, EachFailureHasItsStatus) {
  Bench bench;
  const std::string board = bench.Board({"--epr1", "27C64:pattern"});
  const std::string echo = bench.Board({"--wrong-echo", "V=X"});
  bench.work.Write("BAD.HEX", ":0100000001FF\n");  // the checksum of 01 at 0000 is FE
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of standard error
  };
  const Case kCases[] = {
      {"success", {"-p", board, "blank", "epr2"}, 0, ""},
      {"not blank", {"-p", board, "blank", "epr1"}, 1, "blank check: not blank"},
      {"no command", {"-p", board}, 2, "A subcommand is required"},
      {"a device the command has not", {"-p", board, "erase", "epr1"}, 2, "epr1 not in"},
      {"a read into one file from two boards",
       {"-p", board, "-p", echo, "read", "epr1", "X.BIN"},
       2,
       "writes one file: give one port"},
      {"no such file",
       {"-p", board, "program", "epr2", "NONE.BIN"},
       3,
       "NONE.BIN: No such file or directory"},
      {"a malformed file", {"-p", board, "program", "epr2", "BAD.HEX"}, 3, "line 1:"},
      {"no such port",
       {"-p", "/nonexistent/tty", "identify"},
       4,
       "/nonexistent/tty: cannot open: No such file or directory"},
      {"a wrong echo", {"-p", echo, "blank", "epr1"}, 4, "wrong echo: sent V, received X"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CtlResult result = bench.Run(c.args);
    ASSERT_TRUE(Ended(result, c.status));
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    // A failure of a board has its line on standard output too; a usage
    // error of the command line reaches no board.
    if (c.status == 2) {
      EXPECT_EQ(result.out, "");
    } else if (c.status != 0) {
      EXPECT_EQ(result.out.substr(0, 7), "failed ") << result.out;
    }
  }
  EXPECT_EQ(bench.work.Names(), (std::vector<std::string>{"BAD.HEX"}));
}

// Port 2 is the default, and $ZEV_COM2 names its device, as for the console;
// an image comes from standard input as well as from a file.
TEST(ZevctlStatus, TheDefaultPortIsTheConsolesAndStandardInputAFile) {
  Bench bench;
  const std::string port = bench.Board({"--epr2", "27C64:blank"});
  const CtlResult result = bench.Run({"-q", "-f", "bin", "program", "epr2", "-"},
                                     {.input = "abc", .environment = {{"ZEV_COM2", port}}});
  ASSERT_TRUE(Ended(result, 0));
  // 97 + 98 + 99 and 8189 erased bytes: 2088489 = 0x1FDE29.
  EXPECT_EQ(result.out, "EPR2 programmed: 27C64, 8192 bytes, checksum DE29\n");
  const CtlResult back =
      bench.Run({"-q", "read", "epr2", "-"}, {.environment = {{"ZEV_COM2", port}}});
  ASSERT_TRUE(Ended(back, 0));
  EXPECT_TRUE(SameBytes(back.out, "abc" + std::string(8189, '\xFF') +
                                      "EPR2 read: 27C64, 8192 bytes, checksum DE29\n"));
}

// A board that stops answering ends the wait at the time-out, not later.
TEST(ZevctlStatus, ASilentBoardEndsWithinTheTimeOut) {
  Bench bench;
  const std::string port = bench.Board({"--silent-after", "L1"});
  const CtlResult result = bench.Run({"-q", "-t", "2", "-p", port, "read", "epr1", "E.BIN"});
  ASSERT_TRUE(Ended(result, 4));
  EXPECT_EQ(result.err, port +
                            ": no reply within 2 s while awaiting a reply: is the board powered "
                            "and its cable connected?\n");
  EXPECT_GE(result.took, Millis(2000));
  EXPECT_LT(result.took, Millis(3000));
  EXPECT_EQ(bench.work.Names(), std::vector<std::string>{});
}

// A reading at 9600 baud (a 27C256 takes 38 s) stopped after a second: the
// status says which signal, and neither the file nor its temporary is left.
TEST(ZevctlStatus, AStopSignalDuringAReadingLeavesNoFile) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    Bench bench;
    const std::string port = bench.Board({"--baud", "9600", "--epr1", "27C256:pattern"});
    CtlProcess run(bench.work.Path(), {"-p", port, "read", "epr1", "E.BIN"});
    ASSERT_TRUE(run.WaitForError("read epr1: 10%", Millis(15000)));
    run.Signal(signal);
    const CtlResult result = run.Finish(Millis(5000));
    ASSERT_TRUE(Ended(result, 128 + signal));
    EXPECT_EQ(result.out, std::string("failed signal: stopped: ") +
                              (signal == SIGTERM ? "SIGTERM" : "SIGINT") + "\n");
    EXPECT_EQ(bench.work.Names(), std::vector<std::string>{});
  }
}

TEST(ZevctlOutput, ProgressGoesToStandardErrorOnly) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  const std::string result = "EPR1 read: 27C64, 8192 bytes, checksum F000\n";

  const CtlResult plain = bench.Run({"-p", port, "read", "epr1", "E.BIN"});
  ASSERT_TRUE(Ended(plain, 0));
  EXPECT_EQ(plain.out, result);
  // One plain line at each tenth: 820, 1639, ... of 8192 bytes come by blocks of 256.
  const std::vector<std::string> lines = Lines(plain.err);
  ASSERT_EQ(lines.size(), 10u) << plain.err;
  EXPECT_EQ(lines.front(), port + ": read epr1: 10% (1024/8192 bytes)");
  EXPECT_EQ(lines.back(), port + ": read epr1: 100% (8192/8192 bytes)");

  const CtlResult terminal =
      bench.Run({"-p", port, "read", "epr1", "E.BIN"}, {.errorOnTerminal = true, .columns = 132});
  ASSERT_TRUE(Ended(terminal, 0));
  EXPECT_EQ(terminal.out, result);
  EXPECT_NE(terminal.err.find("\x1b[2K" + port + "  read epr1  [####################] 100%"),
            std::string::npos)
      << terminal.err;

  const CtlResult quiet = bench.Run({"-q", "-p", port, "read", "epr1", "E.BIN"});
  ASSERT_TRUE(Ended(quiet, 0));
  EXPECT_EQ(quiet.out, result);
  EXPECT_EQ(quiet.err, "");
}

// Two boards, one of them refusing: one object each, in the order given.
TEST(ZevctlOutput, JsonIsOneObjectPerBoard) {
  Bench bench;
  const std::string blank = bench.Board();
  const std::string programmed = bench.Board({"--epr2", "27C64:pattern"});
  const CtlResult result = bench.Run({"--json", "-p", blank, "-p", programmed, "blank", "epr2"});
  ASSERT_TRUE(Ended(result, 1));
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  const json first = json::parse(lines[0]);
  const json second = json::parse(lines[1]);
  EXPECT_EQ(first["port"], blank);
  EXPECT_EQ(first["board"], "ZEV130 V2.00");
  EXPECT_EQ(first["command"], "blank epr2");
  EXPECT_EQ(first["result"], "ok");
  EXPECT_EQ(second["port"], programmed);
  EXPECT_EQ(second["result"], "not_blank");
  EXPECT_EQ(second["detail"], "not blank, programmed at 0000");
  EXPECT_EQ(result.err, programmed + ": blank check: not blank, programmed at 0000\n" +
                            "2 boards: 1 ok, 1 not_blank (" + programmed + ")\n");
}

TEST(ZevctlOutput, TheLogHasOneRecordPerOperation) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  bench.work.Write("ABC.BIN", "abc");
  ASSERT_TRUE(
      Ended(bench.Run({"-q", "--log", "run.log", "-p", port, "program", "epr2", "ABC.BIN"}), 0));
  ASSERT_TRUE(Ended(bench.Run({"-q", "--log", "run.log", "-p", port, "blank", "epr1"}), 1));
  const std::vector<std::string> lines = Lines(*bench.work.Read("run.log"));
  ASSERT_EQ(lines.size(), 2u);

  const json record = json::parse(lines[0]);
  EXPECT_TRUE(std::regex_match(record["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  EXPECT_EQ(record["version"], "zevctl 1.0.0");
  EXPECT_EQ(record["port"], port);
  EXPECT_EQ(record["board"], "ZEV130 V2.00");
  EXPECT_EQ(record["command"], "program epr2");
  EXPECT_EQ(record["file"], (bench.work.Path() / "ABC.BIN").string());
  // The digest of "abc" in the SHA-256 standard's first example.
  EXPECT_EQ(record["sha256"], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(record["image_size"], 3);
  // A 27C128: 97 + 98 + 99 and 16381 erased bytes, 4177449 = 0x3FBE29.
  EXPECT_EQ(record["checksum"], "BE29");
  EXPECT_TRUE(record["jedec_checks"].is_null());
  EXPECT_EQ(record["result"], "ok");
  EXPECT_EQ(record["detail"], "");
  EXPECT_GE(record["duration_s"].get<double>(), 0.0);
  EXPECT_LT(record["duration_s"].get<double>(), 10.0);

  const json refused = json::parse(lines[1]);
  EXPECT_EQ(refused["command"], "blank epr1");
  EXPECT_TRUE(refused["file"].is_null());
  EXPECT_EQ(refused["result"], "not_blank");
  EXPECT_EQ(refused["detail"], "not blank, programmed at 0000");
}

// Lines appended by runs side by side are each whole.
TEST(ZevctlOutput, RunsSideBySideNeverInterleaveTheirLogLines) {
  Bench bench;
  constexpr int kRuns = 4;
  constexpr int kRounds = 5;
  std::vector<std::string> ports;
  for (int i = 0; i < kRuns; ++i) ports.push_back(bench.Board());
  std::vector<std::jthread> runs;
  for (const std::string& port : ports) {
    runs.emplace_back([&bench, port] {
      for (int round = 0; round < kRounds; ++round) {
        bench.Run({"-q", "--log", "shared.log", "-p", port, "blank", "mach"});
      }
    });
  }
  runs.clear();
  const std::vector<std::string> lines = Lines(*bench.work.Read("shared.log"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRuns * kRounds));
  for (const std::string& line : lines) {
    const json record = json::parse(line);
    EXPECT_EQ(record["result"], "ok");
  }
}

// The same command on three boards; the one that refuses stops no other.
TEST(ZevctlBoards, EveryBoardRunsAndTheHighestStatusCounts) {
  Bench bench;
  const std::string a = bench.Board({"--epr2", "27C64:blank"});
  const std::string b = bench.Board({"--epr2", "27C64:pattern"});
  const std::string c = bench.Board({"--epr2", "27C64:blank"});
  bench.work.Write("IMAGE.BIN", PatternEprom(8192));
  const CtlResult result =
      bench.Run({"-q", "-p", a, "-p", b, "-p", c, "program", "epr2", "IMAGE.BIN"});
  ASSERT_TRUE(Ended(result, 1));
  const std::string line = "EPR2 programmed: 27C64, 8192 bytes, checksum F000\n";
  EXPECT_EQ(result.out,
            a + ": " + line + b + ": failed not_blank: blank check: not blank\n" + c + ": " + line);
  EXPECT_EQ(result.err, b + ": blank check: not blank\n3 boards: 2 ok, 1 not_blank (" + b + ")\n");
  for (const std::string& port : {a, c}) {
    ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "read", "epr2", "back.bin"}), 0));
    EXPECT_TRUE(SameBytes(bench.work.Read("back.bin"), PatternEprom(8192)));
  }
}

class ZevctlJedec : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Boards, ZevctlJedec, testing::Values(130, 131), ModelName);

// The console converts the file; zevctl programs the MACH from the JEDEC file
// itself, and the device then verifies against the console's image.
TEST_P(ZevctlJedec, AJedecFileProgramsWhatTheConsoleConvertsItTo) {
  const std::string model = std::to_string(GetParam());
  const std::string name = "M" + model;
  const std::optional<std::filesystem::path> fixtures = test::JedecFixtureFolder();
  ZEV_SKIP_WITHOUT_FIXTURES(fixtures, "shared/fixtures/jedec");
  const std::string jedec = test::Slurp(*fixtures / (name + ".JED"));

  Session console({"--model", model});
  console.dir.Write(name + ".JED", jedec);
  ASSERT_TRUE(MenuShown(console.console));
  console.console.Type("c");
  ASSERT_TRUE(Pick(console.console, name, "JED"));
  ASSERT_TRUE(MenuShown(console.console));
  const std::optional<std::string> converted = console.dir.Read(name + ".MAC");
  ASSERT_TRUE(converted.has_value());

  Bench bench(GetParam());
  bench.work.Write(name + ".JED", jedec);
  bench.work.Write("CONSOLE.MAC", *converted);
  const std::string port = bench.Board({"--mach", "zero"});
  const CtlResult program =
      bench.Run({"-q", "--log", "run.log", "-p", port, "program", "mach", name + ".JED"});
  ASSERT_TRUE(Ended(program, 0));
  EXPECT_EQ(program.out.substr(0, 40), "MACH programmed: 4392 cells, verified, c");
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "verify", "mach", "CONSOLE.MAC"}), 0));
  ASSERT_TRUE(Ended(bench.Run({"-q", "convert", "--model", model, name + ".JED", "OWN.MAC"}), 0));
  EXPECT_TRUE(SameBytes(bench.work.Read("OWN.MAC"), *converted));
  // The record keeps every check and its verdict.
  const json record = json::parse(*bench.work.Read("run.log"));
  ASSERT_TRUE(record["jedec_checks"].is_array());
  EXPECT_EQ(record["jedec_checks"].size(), 6u);
  for (const json& check : record["jedec_checks"]) EXPECT_TRUE(check["passed"].get<bool>());
}

TEST_P(ZevctlJedec, AFileThatFailsACheckIsRefusedUnlessForced) {
  const std::string model = std::to_string(GetParam());
  Bench bench(GetParam());
  bench.work.Write("FUSES.JED", "L00000 1000*\r\n");
  const std::string port = bench.Board({"--mach", "zero"});
  const CtlResult refused = bench.Run({"-q", "-p", port, "program", "mach", "FUSES.JED"});
  ASSERT_TRUE(Ended(refused, 3));
  EXPECT_NE(refused.err.find(port + ": JEDEC check: STX ... ETX frame, "), std::string::npos)
      << refused.err;
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "blank", "mach"}), 1));  // still all zero

  ASSERT_TRUE(Ended(bench.Run({"-q", "--force", "-p", port, "program", "mach", "FUSES.JED"}), 0));
  const CtlResult check = bench.Run({"check", "--model", model, "FUSES.JED"});
  ASSERT_TRUE(Ended(check, 3));
  const std::vector<std::string> lines = Lines(check.out);
  ASSERT_EQ(lines.size(), 6u) << check.out;
  EXPECT_EQ(lines[0].substr(0, 26), "STX ... ETX frame: FAILED,");
  ASSERT_TRUE(Ended(bench.Run({"convert", "--model", model, "FUSES.JED"}), 3));
  EXPECT_FALSE(bench.work.Read("FUSES.MAC").has_value());
  ASSERT_TRUE(Ended(bench.Run({"--force", "convert", "--model", model, "FUSES.JED"}), 0));
  EXPECT_EQ(bench.work.Read("FUSES.MAC")->size(), GetParam() == 131 ? 8192u : 16384u);
  // Without a model, the board's: the same file as for the model given.
  const std::string forModel = *bench.work.Read("FUSES.MAC");
  ASSERT_TRUE(Ended(bench.Run({"--force", "-p", port, "convert", "FUSES.JED", "BOARD.MAC"}), 0));
  EXPECT_TRUE(SameBytes(bench.work.Read("BOARD.MAC"), forModel));
}

}  // namespace
}  // namespace zev::e2e
