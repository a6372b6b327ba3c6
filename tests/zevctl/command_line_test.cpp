/*
 * Pins down how ParseCommandLine turns the arguments after the program's name into a result. A
 * CommandLine holds a request for a single command or a jobRun for a station, or neither, together
 * with a status and text for standard output or error. Usage errors are expected with status 2 and
 * the reason on the first line of err, help and version with status 0 and their text in out.
 * Tables of cases run under SCOPED_TRACE, so that a failure names the arguments behind it.
 * NeedsBoard is then asked about the parsed request alone.
 */
#include "zevctl/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zev::ctl {
namespace {

using engine::Device;

// Options stand before, between and after the command's words here, and all must reach the
// request. The two -p add up in the order typed instead of the last one winning, and `words` keeps
// the command and device without the file or the options.
TEST(CommandLine, TheRequestAsTyped) {
  const CommandLine line =
      ParseCommandLine({"-p", "1", "program", "mach", "X.JED", "--protect", "-p", "/dev/ttyUSB3",
                        "-t", "2.5", "--json", "-q", "--log", "run.log", "--force"});
  // ASSERT and not EXPECT, because the next line dereferences the optional; err is printed to show
  // why the parse failed.
  ASSERT_TRUE(line.request.has_value()) << line.err;
  const Request& r = *line.request;
  EXPECT_EQ(r.command, Command::kProgram);
  EXPECT_EQ(r.device, Device::kMach);
  EXPECT_EQ(r.file, "X.JED");
  EXPECT_EQ(r.ports, (std::vector<std::string>{"1", "/dev/ttyUSB3"}));
  EXPECT_EQ(r.timeout, 2500000);
  EXPECT_TRUE(r.protect && r.json && r.quiet && r.force);
  EXPECT_EQ(r.log, "run.log");
  EXPECT_EQ(r.words, "program mach");
}

// A station takes the options that do not decide for the job.
TEST(CommandLine, JobRunTakesThePortsTheRecordsAndTheOperator) {
  // The options stand before `job run` except --db, which follows the file. The result must land
  // in jobRun and leave request empty, so that the two kinds can be told apart by which one is
  // set.
  const CommandLine line = ParseCommandLine(
      {"-p", "1", "-p", "/dev/ttyUSB3", "-t", "2", "-q", "--log", "run.log", "--trace", "wire.txt",
       "--operator", "marie", "job", "run", "line.toml", "--db", "postgresql://line4/records"});
  ASSERT_TRUE(line.jobRun.has_value()) << line.err;
  EXPECT_FALSE(line.request.has_value());
  const JobRunRequest& run = *line.jobRun;
  EXPECT_EQ(run.jobFile, "line.toml");
  EXPECT_EQ(run.ports, (std::vector<std::string>{"1", "/dev/ttyUSB3"}));
  EXPECT_EQ(run.timeout, 2000000);
  EXPECT_TRUE(run.quiet);
  EXPECT_EQ(run.log, "run.log");
  EXPECT_EQ(run.trace, "wire.txt");
  EXPECT_EQ(run.operatorName, "marie");
  EXPECT_EQ(run.database, "postgresql://line4/records");

  // Without options a station falls back on port 2 like a single command, and the database and log
  // stay unset rather than empty.
  const CommandLine bare = ParseCommandLine({"job", "run", "line.toml"});
  ASSERT_TRUE(bare.jobRun.has_value()) << bare.err;
  EXPECT_EQ(bare.jobRun->ports, std::vector<std::string>{"2"});
  EXPECT_FALSE(bare.jobRun->database.has_value());
  EXPECT_FALSE(bare.jobRun->log.has_value());

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case kRefused[] = {
      {{"--force", "job", "run", "J"},
       "zevctl: job run: the job decides; --force is not for a station\n"},
      {{"job", "run", "J", "fw.bin"}, "zevctl: The following argument was not expected: fw.bin\n"},
      {{"job", "run"}, "zevctl: JOB is required\n"},
      {{"-p", "1", "-p", "1", "job", "run", "J"}, "zevctl: --port: 1 given twice\n"},
  };
  for (const Case& c : kRefused) {
    SCOPED_TRACE(c.args.back());
    const CommandLine refused = ParseCommandLine(c.args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_FALSE(refused.jobRun.has_value());
    // Keeps the first line with its newline. Were there no newline, npos + 1 would wrap to 0 and
    // the empty string would fail the comparison, so the line end is tested too.
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n') + 1), c.err);
  }
}

TEST(CommandLine, DefaultsArePortTwoAndFiveSeconds) {
  const CommandLine line = ParseCommandLine({"identify"});
  ASSERT_TRUE(line.request.has_value());
  EXPECT_EQ(line.request->ports, std::vector<std::string>{"2"});
  EXPECT_EQ(line.request->timeout, 5000000);
  EXPECT_FALSE(line.request->format.has_value());
  EXPECT_FALSE(line.request->log.has_value());
}

// The second file name of a convert is its output, `image`. With --model the request does without
// a board; the same command without it needs one.
TEST(CommandLine, ConvertWithAModelNeedsNoBoard) {
  const CommandLine line = ParseCommandLine({"convert", "A.JED", "B.MAC", "--model", "131"});
  ASSERT_TRUE(line.request.has_value());
  EXPECT_EQ(line.request->image, "B.MAC");
  EXPECT_EQ(line.request->model, BoardModel::k131);
  EXPECT_FALSE(NeedsBoard(*line.request));
  EXPECT_TRUE(NeedsBoard(*ParseCommandLine({"convert", "A.JED"}).request));
  // check compares the device with the board's model unless --model gives it.
  EXPECT_TRUE(NeedsBoard(*ParseCommandLine({"check", "A.JED"}).request));
  EXPECT_FALSE(NeedsBoard(*ParseCommandLine({"check", "A.JED", "--model", "130"}).request));
}

TEST(CommandLine, BaseIsHexadecimalAfter0xOrDecimal) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::uint64_t> base;
  };
  // 57344 is 14 * 4096, or 0xE000. 0xFFFF8000 is the highest base taken: 0x8000 bytes from there
  // end exactly at 2^32, and the next value up is refused below. A base of 0 counts as given and
  // differs from no base at all.
  const Case kCases[] = {
      {{"program", "epr2", "F.S19", "--base", "0x8000"}, 0x8000},
      {{"verify", "epr1", "F.HEX", "--base", "0XC000"}, 0xC000},
      {{"read", "epr1", "F.HEX", "--base", "57344"}, 0xE000},
      {{"program", "epr2", "F.S19", "--base", "0"}, 0},
      {{"program", "epr2", "F.S19", "--base", "0xFFFF8000"}, 0xFFFF8000},
      {{"program", "epr2", "F.S19"}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.back());
    const CommandLine line = ParseCommandLine(c.args);
    ASSERT_TRUE(line.request.has_value()) << line.err;
    EXPECT_EQ(line.request->base, c.base);
  }
  // Past the highest, another radix, a sign, no digits, on a command without images.
  for (const char* bad : {"0xFFFF8001", "8000h", "0o17", "-1", "0x", "", "1e4"}) {
    SCOPED_TRACE(bad);
    const CommandLine line = ParseCommandLine({"program", "epr2", "F.S19", "--base", bad});
    EXPECT_FALSE(line.request.has_value());
    EXPECT_EQ(line.status, 2);
  }
  EXPECT_EQ(ParseCommandLine({"blank", "epr1", "--base", "0"}).status, 2);
}

TEST(CommandLine, ProtectionForA130BoardIsAUsageError) {
  // Both orders of the options are tried, so that the refusal cannot hang on which one is read
  // first. The vector type is spelled out because nested braces alone do not tell the loop what it
  // runs over.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", "A.JED", "--model", "130", "--protect"},
        std::vector<std::string>{"convert", "A.JED", "--protect", "--model", "130"}}) {
    const CommandLine line = ParseCommandLine(args);
    EXPECT_FALSE(line.request.has_value());
    EXPECT_EQ(line.status, 2);
    EXPECT_EQ(line.err, "zevctl: the 130 board has no protection\n");
  }
  // The same options with the 131 pass, so it is the model that is refused and not --protect on a
  // convert.
  EXPECT_TRUE(ParseCommandLine({"convert", "A.JED", "--model", "131", "--protect"}).request);
}

TEST(CommandLine, UsageErrorsEndWithStatusTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the first line of standard error
  };
  // Shared beginnings of the messages, to which the cases add the refused text as typed. An empty
  // port has nothing to quote and ends without the ", not".
  const std::string kPort =
      "zevctl: --port: a port is 1 to 4, a device path, tcp:HOST:PORT or rfc2217:HOST:PORT";
  const std::string kTimeout =
      "zevctl: --timeout: a finite number of seconds from 0.1 to 3600, not ";
  // An unknown word gets the same message as no word at all. A port counts as given twice by the
  // device it leads to, not by its spelling: 1 is /dev/ttyS0, and /dev/../dev/ttyUSB0 is
  // /dev/ttyUSB0; the message names the later one. The time-outs lie just outside the range (0.09
  // and 3600.5), far outside it, or are no finite number, as nan and inf.
  const Case kCases[] = {
      {{}, "zevctl: A subcommand is required"},
      {{"read"}, "zevctl: DEVICE is required"},
      {{"read", "epr3", "X.BIN"}, "zevctl: DEVICE: epr3 not in {epr1,epr2,mach}"},
      {{"program", "epr1", "X.BIN"}, "zevctl: DEVICE: epr1 not in {epr2,mach}"},
      {{"erase", "epr2"}, "zevctl: DEVICE: epr2 not in {mach}"},
      {{"blank", "epr1", "extra"}, "zevctl: The following argument was not expected: extra"},
      {{"-f", "elf", "read", "epr1", "X"}, "zevctl: --format: elf not in {bin,ihex,srec}"},
      {{"convert", "A.JED", "--model", "132"}, "zevctl: --model: 132 not in {130,131}"},
      {{"-p", "1", "-p", "2", "read", "epr1", "X.BIN"},
       "zevctl: read epr1 writes one file: give one port"},
      {{"frobnicate"}, "zevctl: A subcommand is required"},
      // A port is 1 to 4, a path or a network name, and one board's alone.
      {{"-p", "7", "identify"}, kPort + ", not 7"},
      {{"-p", "0", "identify"}, kPort + ", not 0"},
      {{"-p", "", "identify"}, kPort},
      {{"-p", "tcp:bench", "identify"},
       "zevctl: --port: port tcp:bench: no port after the host (HOST:PORT, an IPv6 HOST in "
       "brackets)"},
      {{"-p", "3", "-p", "1", "-p", "3", "identify"}, "zevctl: --port: 3 given twice"},
      {{"-p", "/dev/ttyS0", "-p", "1", "identify"}, "zevctl: --port: 1 given twice"},
      {{"-p", "/dev/ttyUSB0", "-p", "/dev/../dev/ttyUSB0", "identify"},
       "zevctl: --port: /dev/../dev/ttyUSB0 given twice"},
      {{"-p", "tcp:bench:3001", "-p", "tcp:bench:3001", "identify"},
       "zevctl: --port: tcp:bench:3001 given twice"},
      // A time-out is a finite number of seconds, 0.1 to an hour.
      {{"-t", "0", "identify"}, kTimeout + "0"},
      {{"-t", "0.09", "identify"}, kTimeout + "0.09"},
      {{"-t", "-5", "identify"}, kTimeout + "-5"},
      {{"-t", "3600.5", "identify"}, kTimeout + "3600.5"},
      {{"-t", "9.3e12", "identify"}, kTimeout + "9.3e12"},
      {{"-t", "1e308", "identify"}, kTimeout + "1e308"},
      {{"-t", "nan", "identify"}, kTimeout + "nan"},
      {{"-t", "inf", "identify"}, kTimeout + "inf"},
      {{"-t", "5s", "identify"}, kTimeout + "5s"},
      {{"--diff", "D.TXT", "read", "epr1", "X.BIN"},
       "zevctl: --diff: the differences of a verify only"},
      {{"--diff", "D.TXT", "-p", "1", "-p", "2", "verify", "epr1", "X.BIN"},
       "zevctl: --diff writes one file: give one port"},
      {{"--diff", "-", "--json", "verify", "epr1", "X.BIN"},
       "zevctl: --diff -: standard output holds the JSON objects"},
  };
  for (const Case& c : kCases) {
    std::string typed;
    // The label joins all the arguments: the last one alone would not tell these rows apart, and
    // the first row has none to take.
    for (const std::string& arg : c.args) typed += " " + arg;
    SCOPED_TRACE(typed);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_FALSE(line.request.has_value());
    EXPECT_EQ(line.status, 2);
    // Without a newline find gives npos and substr the whole text, so an err of a single line
    // compares as well.
    EXPECT_EQ(line.err.substr(0, line.err.find('\n')), c.err);
  }
}

// A $ZEV_COM<n> that names no port is for the opening to refuse, not the parser.
TEST(CommandLine, APortNamedByTheEnvironmentIsNotParsedHere) {
  ::setenv("ZEV_COM3", "tcp:nohost", 1);
  // The variable must be set while the parser runs and is removed right after, ahead of the
  // assertions: a failed ASSERT leaves the test at once and would let it leak into later tests.
  const CommandLine line = ParseCommandLine({"-p", "3", "-p", "1", "identify"});
  ::unsetenv("ZEV_COM3");
  ASSERT_TRUE(line.request.has_value()) << line.err;
  EXPECT_EQ(line.request->ports, (std::vector<std::string>{"3", "1"}));
}

// Both limits are themselves allowed, and an exponent is accepted: 1e1 is 10 s. The hour,
// 3600000000 microseconds, is more than 32 signed bits hold.
TEST(CommandLine, TimeOutsFromATenthOfASecondToAnHour) {
  const std::pair<const char*, Micros> kCases[] = {
      {"0.1", 100000}, {"2.5", 2500000}, {"3600", 3600000000}, {"1e1", 10000000}};
  for (const auto& [text, micros] : kCases) {
    SCOPED_TRACE(text);
    const CommandLine line = ParseCommandLine({"-t", text, "identify"});
    ASSERT_TRUE(line.request.has_value()) << line.err;
    EXPECT_EQ(line.request->timeout, micros);
  }
}

TEST(CommandLine, TheTraceAndTheDifferencesGoToTheirFiles) {
  const CommandLine line =
      ParseCommandLine({"--trace", "t.log", "--diff", "d.txt", "verify", "epr1", "X.BIN"});
  ASSERT_TRUE(line.request.has_value()) << line.err;
  EXPECT_EQ(line.request->trace, "t.log");
  EXPECT_EQ(line.request->diff, "d.txt");
  const CommandLine plain = ParseCommandLine({"identify"});
  EXPECT_FALSE(plain.request->trace.has_value());
  EXPECT_FALSE(plain.request->diff.has_value());
}

// Asking for help is a success: status 0, the text in out and no request to run.
TEST(CommandLine, HelpListsEveryCommandAndOption) {
  const CommandLine line = ParseCommandLine({"--help"});
  EXPECT_EQ(line.status, 0);
  EXPECT_FALSE(line.request.has_value());
  // The entries ending in a space match the option's own row: in the usage lines --protect and
  // --model 130|131 are followed by a bracket.
  for (const char* word : {"identify",
                           "read epr1|epr2 FILE",
                           "read mach FILE",
                           "blank epr1|epr2|mach",
                           "program epr2 FILE",
                           "program mach FILE [--protect]",
                           "verify epr1|epr2|mach FILE",
                           "erase mach",
                           "convert JED [MAC] [--model 130|131] [--protect]",
                           "check JED",
                           "stats [--job NAME] [--since DATE]",
                           "history [--job NAME] [--serial N] [--failed] [--csv]",
                           "--db URL",
                           "-p,--port",
                           "-t,--timeout",
                           "-f,--format",
                           "-q,--quiet",
                           "--json",
                           "--log",
                           "--force",
                           "--trace FILE",
                           "--diff FILE",
                           "--protect ",
                           "--model 130|131 ",
                           "-h,--help",
                           "-V,--version",
                           "Exit status",
                           "129 SIGHUP",
                           "131 SIGQUIT"}) {
    EXPECT_NE(line.out.find(word), std::string::npos) << word;
  }
  // Written for a person: no parser's notation, no line past 80 columns.
  for (const char* decoration : {"POSITIVE", "REQUIRED", "TEXT", "FORMAT:", "{"}) {
    EXPECT_EQ(line.out.find(decoration), std::string::npos) << decoration;
  }
  std::istringstream lines(line.out);
  for (std::string text; std::getline(lines, text);) EXPECT_LE(text.size(), 80u) << text;
  for (const char* command :
       {"read", "program", "verify", "convert", "check", "stats", "history"}) {
    const CommandLine help = ParseCommandLine({command, "--help"});
    EXPECT_EQ(help.status, 0);
    std::istringstream helpLines(help.out);
    for (std::string text; std::getline(helpLines, text);) {
      EXPECT_LE(text.size(), 80u) << command << ": " << text;
    }
    for (const char* decoration : {"POSITIVE", "REQUIRED", "TEXT", "{"}) {
      EXPECT_EQ(help.out.find(decoration), std::string::npos) << command << ": " << decoration;
    }
  }
  const CommandLine version = ParseCommandLine({"-V"});
  EXPECT_EQ(version.status, 0);
  // The whole text is compared, so nothing may stand beside the version and its newline.
  EXPECT_EQ(version.out, std::string(kVersion) + "\n");
}

}  // namespace
}  // namespace zev::ctl
