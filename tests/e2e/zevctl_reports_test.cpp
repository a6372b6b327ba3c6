// What zevctl reports beside its result: progress at the terminal's width
// and to 100% off one, every difference of a verification, and the trace of
// every byte on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/text_lines.h"

namespace zev::e2e {
namespace {

using test::Lines;

// The text of a terminal's lines, without the escapes that place them.
std::vector<std::string> ShownLines(const std::string& err) {
  std::string text;
  for (std::size_t i = 0; i < err.size(); ++i) {
    if (err[i] != '\x1b') {
      text += err[i];
      continue;
    }
    // CSI: ESC [ parameters, then one final letter.
    i += 2;
    while (i < err.size() && !(err[i] >= '@' && err[i] <= '~')) ++i;
  }
  return Lines(text);
}

// A zero MACH programmed from the patterned one's image: the last picture
// is the read-back at 100%, shortened to the width one column short.
TEST(ZevctlProgress, FitsTheTerminalsWidth) {
  Bench bench;
  const std::string source = bench.Board({"--mach", "pattern"});
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", source, "read", "mach", "P.MAC"}), 0));
  struct Case {
    unsigned short columns;
    std::vector<std::string> shown;  // in the last picture
    std::vector<std::string> gone;   // given way for the rest
  };
  const std::string label = "board.tty";
  const Case kCases[] = {
      {132, {"[####################] 100%", "4392/4392 cells", "cells/s", "0:00 left"}, {}},
      {80, {"program mach (read-back)  100%", "cells/s", "0:00 left"}, {"[", "4392/4392"}},
      {60, {"program mach (read-back)  100%", "0:00 left"}, {"[", "4392/4392", "cells/s"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.columns);
    const std::string target = bench.Board({"--mach", "zero"});
    const CtlResult result = bench.Run({"-p", target, "program", "mach", "P.MAC"},
                                       {.errorOnTerminal = true, .columns = c.columns});
    ASSERT_TRUE(Ended(result, 0));
    const std::vector<std::string> lines = ShownLines(result.err);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_LT(line.size(), c.columns) << line;
    const std::string& last = lines.back();
    // The port's name gives way before the figures, its end kept.
    EXPECT_NE(last.find(label + "  program mach (read-back)"), std::string::npos) << last;
    if (c.columns == 132) {
      EXPECT_EQ(last.substr(0, target.size()), target);
    }
    for (const std::string& piece : c.shown) {
      EXPECT_NE(last.find(piece), std::string::npos) << piece << " in " << last;
    }
    for (const std::string& piece : c.gone) {
      EXPECT_EQ(last.find(piece), std::string::npos) << piece << " in " << last;
    }
  }
}

// A resize while the EPROM is read (3 s at 28800 baud): the pictures after
// it take the new width.
TEST(ZevctlProgress, FollowsAResize) {
  Bench bench;
  const std::string port = bench.Board({"--baud", "28800", "--epr1", "27C64:pattern"});
  CtlProcess run(bench.work.Path(), {"-p", port, "read", "epr1", "E.BIN"},
                 {.errorOnTerminal = true, .columns = 132});
  ASSERT_TRUE(run.WaitForError("bytes/s", Millis(10000)));
  run.Resize(40);
  const CtlResult result = run.Finish(Millis(15000));
  ASSERT_TRUE(Ended(result, 0));
  const std::vector<std::string> lines = ShownLines(result.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.back().size(), 40u) << lines.back();
  EXPECT_NE(lines.back().find("100%"), std::string::npos) << lines.back();
}

// Off a terminal, each tenth once, and every counted phase to 100%: the
// MACH's 4392 cells once per phase, an EPROM's bytes once.
TEST(ZevctlProgress, EveryCountedOperationReachesAHundredPercent) {
  Bench bench;
  const std::string source =
      bench.Board({"--mach", "pattern", "--epr1", "27C64:pattern", "--epr2", "27C64:blank"});
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", source, "read", "mach", "P.MAC"}), 0));
  bench.work.Write("E.BIN", PatternEprom(8192));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> phases;  // "operation: ", then "(n/n unit)" at 100%
    std::vector<std::string> totals;
  };
  const Case kCases[] = {
      {{"read", "epr1", "R.BIN"}, {"read epr1"}, {"8192/8192 bytes"}},
      {{"read", "mach", "R.MAC"}, {"read mach"}, {"4392/4392 cells"}},
      {{"program", "epr2", "E.BIN"}, {"program epr2"}, {"8192/8192 bytes"}},
      {{"verify", "epr1", "E.BIN"}, {"verify epr1"}, {"8192/8192 bytes"}},
      {{"verify", "mach", "P.MAC"}, {"verify mach"}, {"4392/4392 cells"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    std::vector<std::string> args = {"-p", source};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CtlResult result = bench.Run(args);
    ASSERT_TRUE(Ended(result, 0));
    std::vector<std::string> expected;
    for (std::size_t phase = 0; phase < c.phases.size(); ++phase) {
      for (int tenth = 1; tenth <= 10; ++tenth) {
        const std::string start =
            source + ": " + c.phases[phase] + ": " + std::to_string(tenth * 10) + "% (";
        expected.push_back(start);
      }
    }
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_EQ(lines.size(), expected.size()) << result.err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]);
    }
    EXPECT_EQ(lines.back(), source + ": " + c.phases.back() + ": 100% (" + c.totals.back() + ")");
  }
  // Programming the MACH: the transfer, then the read-back, each of the 4392 cells.
  const std::string target = bench.Board({"--mach", "zero"});
  const CtlResult program = bench.Run({"-p", target, "program", "mach", "P.MAC"});
  ASSERT_TRUE(Ended(program, 0));
  const std::vector<std::string> lines = Lines(program.err);
  ASSERT_EQ(lines.size(), 20u) << program.err;
  EXPECT_EQ(lines[9], target + ": program mach: 100% (4392/4392 cells)");
  EXPECT_EQ(lines[19], target + ": program mach (read-back): 100% (4392/4392 cells)");
  EXPECT_EQ(program.out, "MACH programmed: 4392 cells, verified, checksum 80AC\n");
}

// Three bytes differ: the first, one in the middle, and the last against
// the erased byte past a short image.
TEST(ZevctlVerify, AMismatchNamesEveryDifference) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  std::string image = PatternEprom(8192);
  image[0x0010] = '\x00';  // the EPROM holds (7 x 16 + 3) mod 256 = 0x73
  image[0x1000] = '\x01';  // (7 x 4096 + 3) mod 256 = 0x03
  image.resize(0x1FFF);    // (7 x 8191 + 3) mod 256 = 0xFC where 0xFF is expected
  bench.work.Write("OTHER.BIN", image);
  const CtlResult result =
      bench.Run({"-q", "--diff", "diff.txt", "-p", port, "verify", "epr1", "OTHER.BIN"});
  ASSERT_TRUE(Ended(result, 1));
  EXPECT_EQ(result.err, port +
                            ": verification: 3 bytes differ, from 0010 to 1FFF; byte 0010 is 73, "
                            "expected 00\n");
  EXPECT_EQ(bench.work.Read("diff.txt"), "0010 00 73\n1000 01 03\n1FFF FF FC\n");

  // A file that cannot be written is found before the board is asked.
  const CtlResult nowhere =
      bench.Run({"-q", "--diff", "no/such/diff.txt", "-p", port, "verify", "epr1", "OTHER.BIN"});
  ASSERT_TRUE(Ended(nowhere, 3));
  EXPECT_EQ(nowhere.err.find("verification"), std::string::npos) << nowhere.err;

  // The same image matches: the file is emptied.
  bench.work.Write("SAME.BIN", PatternEprom(8192));
  ASSERT_TRUE(
      Ended(bench.Run({"-q", "--diff", "diff.txt", "-p", port, "verify", "epr1", "SAME.BIN"}), 0));
  EXPECT_EQ(bench.work.Read("diff.txt"), "");
}

// Cells 0, 1207 and 4391 of the pattern, (7 i + 3) mod 16 = 3, 4 and 4, hold
// one more on the board. The board ends idle: the next command succeeds.
TEST(ZevctlVerify, AMachMismatchNamesEveryCell) {
  Bench bench;
  const std::string source = bench.Board({"--mach", "pattern"});
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", source, "read", "mach", "P.MAC"}), 0));
  std::string values(4392, '\0');
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<char>((7 * i + 3) % 16);
  for (const std::size_t cell : {0, 1207, 4391}) values[cell] = static_cast<char>(values[cell] + 1);
  bench.work.Write("values.bin", values);
  const std::string port = bench.Board({"--mach", (bench.work.Path() / "values.bin").string()});
  const CtlResult result = bench.Run({"-q", "--diff", "-", "-p", port, "verify", "mach", "P.MAC"});
  ASSERT_TRUE(Ended(result, 1));
  // The differences, then the board's result line, which every run has.
  EXPECT_EQ(result.out,
            "0000 3 4\n04B7 4 5\n1127 4 5\n"
            "failed verification_mismatch: verification: 3 cells differ, from 0 to 4391; cell 0 "
            "is 4, expected 3\n");
  EXPECT_EQ(result.err,
            port + ": verification: 3 cells differ, from 0 to 4391; cell 0 is 4, expected 3\n");
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "blank", "mach"}), 1));  // not blank, answered
}

struct Traced {
  std::string sent;
  std::string received;
  std::size_t lines = 0;
};

std::string Unhex(std::istringstream& in) {
  std::string bytes;
  for (std::string pair; in >> pair;) {
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

// The trace's bytes each way, each line checked for its port and its time.
testing::AssertionResult ReadTrace(const std::string& trace, const std::string& port, Traced& out) {
  long long last = 0;
  for (const std::string& line : Lines(trace)) {
    std::istringstream in(line);
    long long time = 0;
    std::string name;
    std::string direction;
    in >> time >> name >> direction;
    if (name != port) return testing::AssertionFailure() << "port of: " << line;
    if (time < last) return testing::AssertionFailure() << "time goes back: " << line;
    last = time;
    if (direction == ">") {
      out.sent += Unhex(in);
    } else if (direction == "<") {
      out.received += Unhex(in);
    } else {
      return testing::AssertionFailure() << "direction of: " << line;
    }
    ++out.lines;
  }
  return testing::AssertionSuccess();
}

// A 27C64 read at 115200 baud: "S", its echo, identity and switch
// position; "L" and "1", their echoes, the type ("1"), the data, the sum.
TEST(ZevctlTrace, HoldsEveryByteOnTheWire) {
  Bench bench;
  const std::string port = bench.Board({"--baud", "115200", "--epr1", "27C64:pattern"});
  ASSERT_TRUE(Ended(bench.Run({"-q", "--trace", "t.log", "-p", port, "read", "epr1", "E.BIN"}), 0));
  Traced traced;
  ASSERT_TRUE(ReadTrace(*bench.work.Read("t.log"), port, traced));
  EXPECT_EQ(traced.sent, "SL1");
  EXPECT_TRUE(SameBytes(traced.received,
                        "SZEV130 V2.001" + std::string("L11") + PatternEprom(8192) + "F000"));
  EXPECT_GT(traced.lines, 6u);  // the data came in several bursts
}

// A board gone silent after the echo of "1": while zevctl still waits, the
// trace already holds everything up to there.
TEST(ZevctlTrace, IsWrittenAsItGoes) {
  Bench bench;
  const std::string port = bench.Board({"--silent-after", "L1"});
  CtlProcess run(bench.work.Path(),
                 {"-q", "-t", "60", "--trace", "t.log", "-p", port, "read", "epr1", "E.BIN"});
  Traced traced;
  for (int i = 0; i < 100 && traced.received != "SZEV130 V2.001L1"; ++i) {
    std::this_thread::sleep_for(Millis(50));
    traced = {};
    ASSERT_TRUE(ReadTrace(bench.work.Read("t.log").value_or(""), port, traced));
  }
  EXPECT_EQ(traced.sent, "SL1");
  EXPECT_EQ(traced.received, "SZEV130 V2.001L1");
  run.Signal(SIGTERM);
  ASSERT_TRUE(Ended(run.Finish(Millis(5000)), 143));
}

// A trace that cannot be created stops the run before the board is asked;
// one that cannot be written stops short, and the run says so.
TEST(ZevctlTrace, ATraceThatFailsIsAFileError) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  const CtlResult missing =
      bench.Run({"-q", "--trace", "no/such/t.log", "-p", port, "read", "epr1", "E.BIN"});
  ASSERT_TRUE(Ended(missing, 3));
  EXPECT_EQ(bench.work.Names(), std::vector<std::string>{});
  const CtlResult full =
      bench.Run({"-q", "--trace", "/dev/full", "-p", port, "read", "epr1", "E.BIN"});
  ASSERT_TRUE(Ended(full, 3));
  EXPECT_EQ(full.out, "EPR1 read: 27C64, 8192 bytes, checksum F000\n");
  EXPECT_EQ(full.err, "zevctl: trace: /dev/full: No space left on device\n");
  EXPECT_TRUE(SameBytes(bench.work.Read("E.BIN"), PatternEprom(8192)));
}

}  // namespace
}  // namespace zev::e2e
