// zevctl's failure paths as a user and a script meet them: each failure kept
// in its record with what was known, messages a command line writes, the log
// opened before any board is asked, a full disk, a FIFO for a log, one file
// under two names, a noisy line, and what a board or a server sends that is
// not an identity.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/ser2net.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/loopback.h"

namespace zev::e2e {
namespace {

using json = nlohmann::json;

// The last record of the log.
json LastRecord(const TempDir& dir, const std::string& log = "run.log") {
  const std::optional<std::string> text = dir.Read(log);
  if (!text || text->empty()) return nullptr;
  std::string lines = *text;
  lines.pop_back();
  return json::parse(lines.substr(lines.rfind('\n') + 1));
}

// The digest as sha256sum(1) computes it, to check zevctl's own.
std::string Sha256Sum(const fs::path& file) {
  const std::string command = "sha256sum '" + file.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  char digest[65] = {};
  if (!pipe || std::fread(digest, 1, 64, pipe.get()) != 64) return {};
  return digest;
}

// zevctl with its files limited to `bytes` and SIGXFSZ ignored: a write past
// the limit fails (EFBIG) as one on a full disk does, whoever runs the test.
CtlResult RunOnAFullDisk(const fs::path& dir, const std::vector<std::string>& args, rlim_t bytes) {
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  const rlimit limited{bytes, before.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &limited);
  // The child takes the limit and the ignored signal along; this process
  // has them back at once.
  CtlProcess run(dir, args);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  return run.Finish();
}

bool HasTemporary(const TempDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().starts_with(".zevprog-")) return true;
  }
  return false;
}

// zevboard's patterned 27C64 read raw: byte i = (7 i + 3) mod 256, 32
// periods of 32640, 0xFF000.
TEST(ZevctlRecords, ASuccessfulReadingKeepsEveryFact) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  const CtlResult result = bench.Run(
      {"-q", "--log", "run.log", "--operator", "marie", "-p", port, "read", "epr1", "E.HEX"});
  ASSERT_TRUE(Ended(result, 0));
  const json record = LastRecord(bench.work);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const fs::path file = bench.work.Path() / "E.HEX";
  EXPECT_EQ(record["record_version"], 2);
  EXPECT_EQ(record["host"], host);
  EXPECT_EQ(record["operator"], "marie");
  EXPECT_EQ(record["port"], port);
  EXPECT_EQ(record["port_device"], fs::canonical(port).string());
  EXPECT_TRUE(record["port_by_id"].is_null());
  EXPECT_EQ(record["board"], "ZEV130 V2.00");
  EXPECT_EQ(record["command"], "read epr1");
  EXPECT_EQ(record["eprom_type"], "27C64");
  EXPECT_EQ(record["file"], file.string());
  EXPECT_EQ(record["file_size"], fs::file_size(file));
  EXPECT_EQ(record["sha256"], Sha256Sum(file));
  // The image's data, not the Intel HEX text that carries it.
  EXPECT_EQ(record["image_size"], 8192);
  EXPECT_GT(record["file_size"].get<std::size_t>(), 8192u * 2);
  EXPECT_TRUE(record["output"].is_null());
  EXPECT_EQ(record["checksum"], "F000");
  EXPECT_EQ(record["result"], "ok");
  EXPECT_EQ(record["detail"], "");
  EXPECT_TRUE(record["position"].is_null());

  // Port 2 as the console names it, its device from $ZEV_COM2; without
  // --operator, the login name of whoever runs the tests.
  ASSERT_TRUE(Ended(
      bench.Run({"-q", "--log", "run.log", "blank", "epr2"}, {.environment = {{"ZEV_COM2", port}}}),
      0));
  const json blank = LastRecord(bench.work);
  EXPECT_EQ(blank["port"], "2");
  EXPECT_EQ(blank["port_device"], fs::canonical(port).string());
  EXPECT_TRUE(blank["operator"].is_string());
  EXPECT_TRUE(blank["file"].is_null());
}

// Each failure with its result, the EPROM type once the board said it, and
// how far the operation had got.
TEST(ZevctlRecords, EachFailureKeepsWhereItStopped) {
  std::string image = PatternEprom(8192);
  image[0x1234] = '\x00';
  // Erased up to 1A2B, where the board finds it programmed.
  TempDir parts;
  parts.Write("part.bin", Bytes(0x1A2B, 0xFF) + Bytes(1, 0x00));
  const std::string part = "27C64:" + (parts.Path() / "part.bin").string();
  struct Case {
    const char* name;
    std::vector<std::string> board;
    std::vector<std::string> command;
    int status;
    const char* result;
    json eprom;     // the type, or null
    json position;  // null, or unit, at, total
  };
  const Case kCases[] = {
      {"not blank",
       {"--epr1", "27C64:pattern"},
       {"blank", "epr1"},
       1,
       "not_blank",
       "27C64",
       {{"unit", "byte"}, {"at", 0}, {"total", 8192}}},
      {"not blank from 1A2B",
       {"--epr1", part},
       {"blank", "epr1"},
       1,
       "not_blank",
       "27C64",
       {{"unit", "byte"}, {"at", 0x1A2B}, {"total", 8192}}},
      // A 27C64 programs in 128 blocks of 64 bytes.
      {"block 3 fails",
       {"--epr2", "27C64:blank", "--fail-program-block", "3"},
       {"program", "epr2", "PATTERN.BIN"},
       1,
       "block_failed",
       "27C64",
       {{"unit", "block"}, {"at", 3}, {"total", 128}}},
      {"a byte differs",
       {"--epr1", "27C64:pattern"},
       {"verify", "epr1", "OTHER.BIN"},
       1,
       "verification_mismatch",
       "27C64",
       {{"unit", "byte"}, {"at", 0x1234}, {"total", 8192}}},
      {"a MACH value of more than four bits",
       {"--mach-out-of-range", "200"},
       {"read", "mach", "M.MAC"},
       4,
       "value_out_of_range",
       nullptr,
       {{"unit", "cell"}, {"at", 0}, {"total", 4392}}},
      {"silent after the socket",
       {"--silent-after", "L1"},
       {"read", "epr1", "E.BIN"},
       4,
       "no_reply",
       nullptr,
       nullptr},
      // Read in 32 blocks of 256 bytes; the checksum comes after the last.
      {"a noisy line",
       {"--epr1", "27C64:pattern", "--noise-flip", "5000"},
       {"read", "epr1", "E.BIN"},
       4,
       "checksum_differs",
       "27C64",
       {{"unit", "block"}, {"at", 32}, {"total", 32}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    bench.work.Write("PATTERN.BIN", PatternEprom(8192));
    bench.work.Write("OTHER.BIN", image);
    const std::string port = bench.Board(c.board);
    std::vector<std::string> args = {"-q", "-t", "1", "--log", "run.log", "-p", port};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const CtlResult result = bench.Run(args);
    ASSERT_TRUE(Ended(result, c.status));
    const json record = LastRecord(bench.work);
    EXPECT_EQ(record["result"], c.result);
    EXPECT_EQ(record["board"], "ZEV130 V2.00");
    EXPECT_EQ(record["eprom_type"], c.eprom);
    EXPECT_EQ(record["position"], c.position);
    // The same failure on standard output, with its result, as on standard error.
    EXPECT_EQ(result.out,
              "failed " + std::string(c.result) + ": " + result.err.substr(port.size() + 2));
    EXPECT_NE(result.err.find(record["detail"].get<std::string>()), std::string::npos);
  }
}

// SIGINT in the middle of a reading at 9600 baud: the record still names
// the board, the file and the block reached.
TEST(ZevctlRecords, AStopSignalKeepsWhatWasKnown) {
  Bench bench;
  const std::string port = bench.Board({"--baud", "9600", "--epr1", "27C256:pattern"});
  CtlProcess run(bench.work.Path(), {"--log", "run.log", "-p", port, "read", "epr1", "E.BIN"});
  ASSERT_TRUE(run.WaitForError("read epr1: 10%", Millis(15000)));
  run.Signal(SIGINT);
  ASSERT_TRUE(Ended(run.Finish(Millis(5000)), 130));
  const json record = LastRecord(bench.work);
  EXPECT_EQ(record["result"], "signal");
  EXPECT_EQ(record["detail"], "SIGINT");
  EXPECT_EQ(record["board"], "ZEV130 V2.00");
  EXPECT_EQ(record["file"], (bench.work.Path() / "E.BIN").string());
  EXPECT_EQ(record["eprom_type"], "27C256");
  EXPECT_EQ(record["position"]["unit"], "block");
  EXPECT_GE(record["position"]["at"].get<int>(), 13);  // 10% of 128 blocks
  EXPECT_EQ(record["position"]["total"], 128);
  EXPECT_FALSE(bench.work.Read("E.BIN").has_value());
}

// The board goes away in the middle of a programming run: a link error,
// and the record says which block was in flight.
TEST(ZevctlRecords, ALostBoardKeepsThePositionReached) {
  TempDir boardDir;
  std::optional<BoardProcess> board;
  board.emplace(boardDir.Path(),
                std::vector<std::string>{"--baud", "9600", "--epr2", "27C256:blank"});
  TempDir work;
  work.Write("IMAGE.BIN", PatternEprom(32768));
  CtlProcess run(work.Path(),
                 {"--log", "run.log", "-p", board->Link(), "program", "epr2", "IMAGE.BIN"});
  ASSERT_TRUE(run.WaitForError("program epr2: 10%", Millis(20000)));
  board.reset();
  const CtlResult result = run.Finish(Millis(10000));
  ASSERT_TRUE(Ended(result, 4));
  const json record = LastRecord(work);
  EXPECT_EQ(record["result"], "line_lost");
  EXPECT_EQ(record["board"], "ZEV130 V2.00");
  EXPECT_EQ(record["eprom_type"], "27C256");
  EXPECT_EQ(record["sha256"], Sha256Sum(work.Path() / "IMAGE.BIN"));
  EXPECT_EQ(record["image_size"], 32768);
  EXPECT_EQ(record["position"]["unit"], "block");
  EXPECT_GE(record["position"]["at"].get<int>(), 52);  // 10% of 512 blocks
  EXPECT_EQ(record["position"]["total"], 512);
}

// A run on an adapter given by its ttyUSB number that is pulled: zevctl does
// not open it again within the run, and the record names the port as given,
// as opened and by its /dev/serial/by-id name (a scratch machine's, through
// ZEV_PORTS_ROOT), which finds it once it is back.
TEST(ZevctlRecords, ALostAdapterIsRecordedByItsByIdNameToo) {
  TempDir machine;
  const fs::path dev = machine.Path() / "dev";
  const fs::path byId = dev / "serial" / "by-id" / "usb-ZEV_Board_A1-if00-port0";
  fs::create_directories(byId.parent_path());
  TempDir boardDir;
  std::optional<BoardProcess> board;
  board.emplace(boardDir.Path(),
                std::vector<std::string>{"--baud", "9600", "--epr2", "27C256:blank"});
  const std::string terminal = board->Terminal();
  fs::create_symlink(terminal, dev / "ttyUSB0");
  fs::create_symlink(terminal, byId);
  TempDir work;
  work.Write("IMAGE.BIN", PatternEprom(32768));
  const std::string port = (dev / "ttyUSB0").string();
  CtlProcess run(work.Path(), {"--log", "run.log", "-p", port, "program", "epr2", "IMAGE.BIN"},
                 {.environment = {{"ZEV_PORTS_ROOT", machine.Path().string()}}});
  ASSERT_TRUE(run.WaitForError("program epr2: 10%", Millis(20000)));
  board.reset();
  const CtlResult result = run.Finish(Millis(10000));
  ASSERT_TRUE(Ended(result, 4));
  const json record = LastRecord(work);
  EXPECT_EQ(record["result"], "line_lost");
  EXPECT_EQ(record["port"], port);
  EXPECT_EQ(record["port_device"], terminal);
  EXPECT_EQ(record["port_by_id"], byId.string());
}

// A server that takes the connection and closes it at once: the line is
// lost as the identification starts, and the run ends with a link error:
// the line lost.
TEST(ZevctlCrashPaths, AConnectionLostAtTheIdentificationIsALinkError) {
  const test::LoopbackSocket listener = test::BindLoopback(1);
  std::jthread closer(
      [&listener] { UniqueFd taken(::accept(listener.fd.Get(), nullptr, nullptr)); });
  TempDir work;
  const std::string port = "tcp:127.0.0.1:" + std::to_string(listener.port);
  const CtlResult result =
      RunZevctl(work.Path(), {"-q", "--log", "run.log", "-p", port, "identify"});
  ASSERT_TRUE(Ended(result, 4));
  EXPECT_NE(result.err.find(port + ": line: "), std::string::npos) << result.err;
  EXPECT_EQ(LastRecord(work)["result"], "line_lost");
}

// One line each: the port once, what failed, the system's reason; never
// the console's error numbers.
TEST(ZevctlMessages, TheMessagesOfACommandLine) {
  TempDir work;
  work.Write("plain.txt", "not a port");
  SilentLine silent;
  const std::string nothing = "tcp:127.0.0.1:" + std::to_string(FreeLoopbackPort());
  struct Case {
    std::string port;
    std::string err;
  };
  const Case kCases[] = {
      {"./nope.tty", "./nope.tty: cannot open: No such file or directory\n"},
      {"plain.txt", "plain.txt: cannot open: not a serial port\n"},
      {nothing, nothing + ": cannot open: Connection refused\n"},
      {silent.Path(), silent.Path() +
                          ": no reply to S within 1 s: is the board powered and its cable "
                          "connected?\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.port);
    const CtlResult result = RunZevctl(work.Path(), {"-q", "-t", "1", "-p", c.port, "identify"});
    ASSERT_TRUE(Ended(result, 4));
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.find("(error"), std::string::npos) << result.out;
  }
}

// A log that cannot be opened stops the run before the board hears a byte;
// one that takes no record after the operation is said on a line of its own.
TEST(ZevctlLog, TheLogComesBeforeTheBoard) {
  TempDir work;
  SilentLine silent;
  const CtlResult noLog =
      RunZevctl(work.Path(), {"-q", "--log", "none/run.log", "-p", silent.Path(), "identify"});
  ASSERT_TRUE(Ended(noLog, 3));
  EXPECT_EQ(noLog.err, silent.Path() + ": log: none/run.log: No such file or directory\n");
  EXPECT_EQ(silent.Received(), "");

  // The EPROM stays blank: nothing was programmed that the log could not keep.
  Bench bench;
  const std::string port = bench.Board({"--epr2", "27C64:blank"});
  bench.work.Write("IMAGE.BIN", PatternEprom(8192));
  ASSERT_TRUE(Ended(
      bench.Run({"-q", "--log", "none/run.log", "-p", port, "program", "epr2", "IMAGE.BIN"}), 3));
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "blank", "epr2"}), 0));

  // A log already past the file size limit opens, but takes no line.
  bench.work.Write("full.log", std::string(8192, 'x'));
  const CtlResult full =
      RunOnAFullDisk(bench.work.Path(),
                     {"-q", "--log", "full.log", "-p", port, "program", "epr2", "IMAGE.BIN"}, 4096);
  ASSERT_TRUE(Ended(full, 3));
  EXPECT_EQ(full.out, "EPR2 programmed: 27C64, 8192 bytes, checksum F000\n");
  EXPECT_EQ(full.err, port + ": programmed, but the record could not be written: File too large\n");
}

// A FIFO that nobody reads fails at once instead of holding the run.
TEST(ZevctlLog, AFifoWithoutAReaderFailsAtOnce) {
  TempDir work;
  SilentLine silent;
  ASSERT_EQ(::mkfifo((work.Path() / "log.fifo").c_str(), 0600), 0);
  const CtlResult result =
      RunZevctl(work.Path(), {"-q", "--log", "log.fifo", "-p", silent.Path(), "identify"});
  ASSERT_TRUE(Ended(result, 3));
  EXPECT_EQ(result.err, silent.Path() + ": log: log.fifo: no program reads it\n");
  EXPECT_LT(result.took, Millis(2000));
  EXPECT_EQ(silent.Received(), "");
}

// A full disk while the image is written: a file error with the system's
// reason, the old file kept, no temporary, and the record written.
TEST(ZevctlFullDisk, AFileThatCannotBeWrittenLeavesTheOldOne) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  bench.work.Write("E.BIN", "old");
  const CtlResult read = RunOnAFullDisk(
      bench.work.Path(), {"-q", "--log", "run.log", "-p", port, "read", "epr1", "E.BIN"}, 4096);
  ASSERT_TRUE(Ended(read, 3));
  EXPECT_EQ(read.err, port + ": E.BIN: File too large\n");
  EXPECT_EQ(bench.work.Read("E.BIN"), "old");
  EXPECT_FALSE(HasTemporary(bench.work));
  const json record = LastRecord(bench.work);
  EXPECT_EQ(record["result"], "file_error");
  EXPECT_EQ(record["board"], "ZEV130 V2.00");

  // The minimal JEDEC file converts, forced, into a 16384-byte .MAC.
  bench.work.Write("FUSES.JED", "L00000 1000*\r\n");
  bench.work.Write("FUSES.MAC", "old");
  const CtlResult convert = RunOnAFullDisk(
      bench.work.Path(), {"--force", "--log", "run.log", "convert", "--model", "130", "FUSES.JED"},
      4096);
  ASSERT_TRUE(Ended(convert, 3));
  EXPECT_EQ(convert.err, "zevctl: FUSES.MAC: File too large\n");
  EXPECT_EQ(bench.work.Read("FUSES.MAC"), "old");
  EXPECT_FALSE(HasTemporary(bench.work));
  EXPECT_EQ(LastRecord(bench.work)["result"], "file_error");
}

// One file under two names is a usage error, and neither file changes.
TEST(ZevctlFiles, OneFileUnderTwoNamesIsRefused) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  const std::string jedec = "L00000 1000*\r\n";
  bench.work.Write("A.JED", jedec);
  bench.work.Write("IMAGE.BIN", "abc");
  bench.work.Write("OLD.BIN", "old");
  fs::create_symlink("A.JED", bench.work.Path() / "LINK.JED");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case kCases[] = {
      {"convert onto itself", {"--force", "convert", "--model", "130", "A.JED", "A.JED"}},
      {"convert onto a link to itself",
       {"--force", "convert", "--model", "130", "A.JED", "LINK.JED"}},
      {"convert onto itself in another case",
       {"--force", "convert", "--model", "130", "A.JED", "a.jed"}},
      {"the log is the image programmed",
       {"--log", "IMAGE.BIN", "-p", port, "program", "epr2", "IMAGE.BIN"}},
      {"the log is the file read into",
       {"--log", "OLD.BIN", "-p", port, "read", "epr1", "OLD.BIN"}},
      {"the log is the new file read into",
       {"--log", "NEW.BIN", "-p", port, "read", "epr1", "NEW.BIN"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CtlResult result = bench.Run(args);
    ASSERT_TRUE(Ended(result, 2));
    EXPECT_NE(result.err.find("usage: "), std::string::npos) << result.err;
    EXPECT_EQ(bench.work.Read("A.JED"), jedec);
    EXPECT_EQ(bench.work.Read("IMAGE.BIN"), "abc");
    EXPECT_EQ(bench.work.Read("OLD.BIN"), "old");
    EXPECT_FALSE(bench.work.Read("NEW.BIN").has_value());
  }
}

// A line that changes or adds bytes between the board and zevctl: the
// board's checksum of the reading differs from the data's, the reading is
// refused, and the old file stays. The board's 5000th byte is data byte
// 4982 (14 bytes of identification and 3 of "L", "1" and the type before
// it): (7 x 4982 + 3) mod 256 = 3D.
TEST(ZevctlNoisyLine, TheBoardsChecksumIsComparedWithTheData) {
  struct Case {
    const char* fault;
    std::string err;  // after the port
  };
  const Case kCases[] = {
      // 3D becomes 3C: the sum F000 less one.
      {"--noise-flip",
       ": reading: the board's checksum F000 differs from the data's EFFF: the line changed "
       "bytes; read again\n"},
      // 55 after it shifts the rest: the last data byte, FC, is taken as the
      // checksum's first; the sum gains 55 and loses FC: EF59.
      {"--noise-insert",
       ": reading: the board's checksum \\xFCF00 differs from the data's EF59: the line changed "
       "bytes; read again\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fault);
    Bench bench;
    const std::string port = bench.Board({"--epr1", "27C64:pattern", c.fault, "5000"});
    bench.work.Write("E.BIN", "old");
    const CtlResult result = bench.Run({"-q", "-p", port, "read", "epr1", "E.BIN"});
    ASSERT_TRUE(Ended(result, 4));
    EXPECT_EQ(result.err, port + c.err);
    EXPECT_EQ(bench.work.Read("E.BIN"), "old");
    EXPECT_EQ(bench.work.Names(), std::vector<std::string>{"E.BIN"});
  }
  // A verification over the same line: the line's fault, not a device
  // that differs from its image.
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern", "--noise-flip", "5000"});
  bench.work.Write("P.BIN", PatternEprom(8192));
  const CtlResult result = bench.Run({"-q", "-p", port, "verify", "epr1", "P.BIN"});
  ASSERT_TRUE(Ended(result, 4));
  EXPECT_EQ(result.err, port +
                            ": reading: the board's checksum F000 differs from the data's EFFF: "
                            "the line changed bytes; verify again\n");
}

// Whatever the peer sends for an identity reaches no terminal raw.
TEST(ZevctlIdentity, AnIdentityOfEscapeSequencesIsRefusedAndShownEscaped) {
  Bench bench;
  const std::string hostile = bench.Board({"--identity", "\\x1b]0;PWNED\\x07AB"});
  const CtlResult refused = bench.Run({"-q", "--json", "-p", hostile, "identify"});
  ASSERT_TRUE(Ended(refused, 4));
  EXPECT_EQ(refused.err, hostile +
                             ": identification: the board's identity \"\\x1B]0;PWNED\\x07AB\" is "
                             "not text\n");
  EXPECT_EQ(refused.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(json::parse(refused.out)["result"], "dialogue_problem");

  const std::string unknown = bench.Board({"--identity", "SSSSSSSSSSSS"});
  const CtlResult taken = bench.Run({"-q", "-p", unknown, "identify"});
  ASSERT_TRUE(Ended(taken, 0));
  EXPECT_EQ(taken.out, "SSSSSSSSSSSS: model 130, switches right\n");
  EXPECT_EQ(taken.err,
            unknown + ": unknown board identity \"SSSSSSSSSSSS\", taken as a 130 board\n");
}

// tcp: pointed at ser2net's telnet accepter: the negotiation is no identity.
TEST(ZevctlIdentity, ATelnetServerBehindTcpIsNamed) {
  if (Ser2net::Program().empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << "ser2net is not installed (scripts/deps.sh)";
    GTEST_SKIP() << "ser2net is not installed";
  }
  TempDir boardDir;
  BoardProcess board(boardDir.Path(), {});
  Ser2net server(boardDir.Path(), board.Terminal());
  const std::string telnet = server.PortName(Accepter::kRfc2217);
  const std::string hostAndPort = telnet.substr(telnet.find(':') + 1);
  TempDir work;
  const CtlResult result = RunZevctl(work.Path(), {"-q", "-p", "tcp:" + hostAndPort, "identify"});
  // The server negotiates before it is asked anything: that is the port's
  // failure, before any answer could be taken for the board's.
  ASSERT_TRUE(Ended(result, 4));
  EXPECT_EQ(result.err,
            "tcp:" + hostAndPort + ": line: the server speaks telnet: use " + telnet + "\n");
}

// A script finds one line per board on standard output; standard error
// ends with the count of each result.
TEST(ZevctlBoards, EveryBoardHasItsLineAndTheRunItsSummary) {
  Bench bench;
  const std::string a = bench.Board({"--epr2", "27C64:blank"});
  const std::string b = bench.Board({"--epr2", "27C64:pattern"});
  const std::string c = bench.Board({"--switch-wrong"});
  const std::string d = bench.Board({"--epr2", "27C64:pattern"});
  const CtlResult result = bench.Run({"-q", "-p", a, "-p", b, "-p", c, "-p", d, "blank", "epr2"});
  ASSERT_TRUE(Ended(result, 5));
  EXPECT_EQ(result.out, a + ": EPR2 blank: 27C64\n" + b +
                            ": failed not_blank: blank check: not blank, programmed at 0000\n" + c +
                            ": failed wrong_switch: switch: the board's switches are in a wrong "
                            "position\n" +
                            d + ": failed not_blank: blank check: not blank, programmed at 0000\n");
  const std::string last = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
  EXPECT_EQ(last,
            "4 boards: 1 ok, 2 not_blank (" + b + ", " + d + "), 1 wrong_switch (" + c + ")\n");
}

}  // namespace
}  // namespace zev::e2e
