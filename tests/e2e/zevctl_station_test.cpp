// zevctl job run as a production line runs it off a terminal: boards that
// change their parts between rounds, the go of each round on standard input,
// the result lines, the serial numbers written into the EPROMs and the
// records read back from the database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "station/record_store.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/text_lines.h"

namespace zev::e2e {
namespace {

using json = nlohmann::json;

constexpr std::size_t k27C64 = 8192;
constexpr std::size_t kSerialAddress = 0x1FF0;

// 256 bytes of 0x11, then erased: the serial's field at 1FF0 is free.
std::string Firmware() {
  std::string image(k27C64, '\xFF');
  std::fill_n(image.begin(), 256, '\x11');
  return image;
}

// The SHA-256 of Firmware(), worked out with sha256sum.
const std::string kFirmwareSha256 =
    "cb89bace40312d870a480990f783446adec0eaf7396283b9a68d774d436a93be";

// Four bytes of packed BCD: 1003 is 00 00 10 03.
std::string Bcd4(unsigned number) {
  std::string bytes(4, '\0');
  for (int i = 3; i >= 0; --i) {
    const unsigned low = number % 10;
    number /= 10;
    const unsigned high = number % 10;
    number /= 10;
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(high << 4 | low);
  }
  return bytes;
}

std::string Job(const std::string& sha256, const std::string& extra = "") {
  return "job = \"controller-v3\"\n"
         "device = \"epr2\"\n"
         "image = \"fw.bin\"\n"
         "sha256 = \"" +
         sha256 +
         "\"\n"
         "eprom = \"27C64\"\n"
         "steps = [\"blank\", \"program\", \"verify\"]\n" +
         extra +
         "[serial]\n"
         "address = 0x1FF0\n"
         "length = 4\n"
         "encoding = \"bcd\"\n"
         "first = 1000\n";
}

using test::Lines;

std::string LastLine(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  return lines.empty() ? "" : lines.back();
}

// "PORT SERIAL RESULT".
struct ResultLine {
  std::string port;
  std::string serial;
  std::string result;
};

std::vector<ResultLine> Results(const std::string& out) {
  std::vector<ResultLine> results;
  for (const std::string& line : Lines(out)) {
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first + 1);
    results.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                       line.substr(second + 1)});
  }
  return results;
}

// Why each run stopped, as its row says, oldest first; the interface of the
// records has no reader of runs, so the file is read as another program would.
std::vector<std::string> RunsStopped(const fs::path& file) {
  sqlite3* db = nullptr;
  std::vector<std::string> why;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT why FROM runs ORDER BY id", -1, &statement, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        why.emplace_back(text == nullptr ? "(none)" : reinterpret_cast<const char*>(text));
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return why;
}

// A line of boards with blank 27C64 in EPR2 that change their parts once
// programmed, and the job's files beside zevctl.
class Station {
 public:
  // `lastBoard`: zevboard's options (a fault) for the last of the boards.
  explicit Station(std::size_t boards, const std::vector<std::string>& lastBoard = {}) {
    for (std::size_t i = 0; i < boards; ++i) {
      std::vector<std::string> all = {"--epr2", "27C64:blank", "--change-parts"};
      if (i + 1 == boards) all.insert(all.end(), lastBoard.begin(), lastBoard.end());
      ports.push_back(bench.Board(all));
    }
    bench.work.Write("fw.bin", Firmware());
  }

  CtlResult Run(const std::string& input, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"-q", "--operator", "marie"};
    for (const std::string& port : ports) {
      args.push_back("-p");
      args.push_back(port);
    }
    args.insert(args.end(), more.begin(), more.end());
    for (const char* word : {"job", "run", "job.toml", "--db", "records.sqlite"}) {
      args.emplace_back(word);
    }
    return bench.Run(args, {.input = input});
  }

  // The EPROM in EPR2 as a reading gets it.
  std::string Epr2(const std::string& port) {
    const CtlResult read = bench.Run({"-q", "-p", port, "read", "epr2", "E.BIN"});
    EXPECT_TRUE(Ended(read, 0));
    return bench.work.Read("E.BIN").value_or("");
  }

  std::vector<station::PartRow> Parts() {
    return station::OpenRecordStore((bench.work.Path() / "records.sqlite").string(),
                                    station::StoreAccess::kRead)
        ->Parts({});
  }

  Bench bench;
  std::vector<std::string> ports;
};

TEST(ZevctlStation, EveryPartHasItsOwnSerialNumberInItsEpromAndItsRow) {
  Station station(4);
  station.bench.work.Write("job.toml", Job(kFirmwareSha256));
  const CtlResult run = station.Run("\n\n\n", {"--log", "parts.log"});
  ASSERT_TRUE(Ended(run, 0));
  EXPECT_EQ(LastLine(run.err),
            "job controller-v3: 12 good, 0 failed, yield 100.0%; stopped: the end of the input");

  // One line per part as it ended; the numbers 1000 to 1011, each once.
  const std::vector<ResultLine> results = Results(run.out);
  ASSERT_EQ(results.size(), 12u) << run.out;
  std::set<std::string> serials;
  std::map<std::string, std::string> lastOf;  // port: its last part's number
  for (const ResultLine& line : results) {
    EXPECT_EQ(line.result, "ok") << line.port;
    serials.insert(line.serial);
    lastOf[line.port] = line.serial;
  }
  std::set<std::string> expected;
  for (unsigned n = 1000; n < 1012; ++n) expected.insert(std::to_string(n));
  EXPECT_EQ(serials, expected);
  // Each round takes every board once.
  for (std::size_t round = 0; round < 3; ++round) {
    std::set<std::string> ports;
    for (std::size_t i = 0; i < 4; ++i) ports.insert(results[round * 4 + i].port);
    EXPECT_EQ(ports, std::set<std::string>(station.ports.begin(), station.ports.end()));
  }

  // The EPROM of each board holds the image with its last part's number.
  for (const std::string& port : station.ports) {
    SCOPED_TRACE(port);
    std::string image = Firmware();
    image.replace(kSerialAddress, 4, Bcd4(static_cast<unsigned>(std::stoul(lastOf[port]))));
    EXPECT_TRUE(station.Epr2(port) == image);
  }

  // The rows, newest first, field by field.
  const std::vector<station::PartRow> rows = station.Parts();
  ASSERT_EQ(rows.size(), 12u);
  std::set<std::uint64_t> rowSerials;
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  for (const station::PartRow& row : rows) {
    ASSERT_TRUE(row.serial);
    SCOPED_TRACE(*row.serial);
    rowSerials.insert(*row.serial);
    EXPECT_EQ(row.job, "controller-v3");
    EXPECT_EQ(row.imageSha256, kFirmwareSha256);
    EXPECT_EQ(row.jobSha256.size(), 64u);
    EXPECT_EQ(row.operatorName, "marie");
    EXPECT_FALSE(row.host.empty());
    EXPECT_NE(std::find(station.ports.begin(), station.ports.end(), row.port), station.ports.end());
    EXPECT_TRUE(std::regex_match(row.started, utc));
    ASSERT_TRUE(row.ended);
    EXPECT_TRUE(std::regex_match(*row.ended, utc));
    EXPECT_EQ(row.end.result, "ok");
    EXPECT_EQ(row.end.detail, "");
    EXPECT_EQ(row.end.board, "ZEV130 V2.00");
    EXPECT_EQ(row.end.epromType, "27C64");
    EXPECT_TRUE(row.end.portDevice.starts_with("/dev/pts/")) << row.end.portDevice;
    EXPECT_FALSE(row.end.positionUnit);
    // 256 x 0x11 + 7932 x 0xFF = 0x1EEE04, and the BCD bytes of the number:
    // 1000 adds 0x10, 1011 adds 0x10 + 0x11.
    const unsigned last = static_cast<unsigned>(*row.serial % 100);
    const unsigned sum = 0xEE04 + 0x10 + (last / 10) * 16 + last % 10;
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%04X", sum);
    EXPECT_EQ(row.end.imageChecksum, checksum);
    const json record = json::parse(row.end.record);
    EXPECT_EQ(record["record_version"], 2);
    EXPECT_EQ(record["job"], "controller-v3");
    EXPECT_EQ(record["serial"], *row.serial);
    EXPECT_EQ(record["command"], "job run");
    EXPECT_EQ(record["port"], row.port);
    EXPECT_EQ(record["result"], "ok");
    EXPECT_EQ(record["checksum"], checksum);
  }
  EXPECT_EQ(rowSerials.size(), 12u);
  EXPECT_EQ(*rowSerials.begin(), 1000u);
  EXPECT_EQ(*rowSerials.rbegin(), 1011u);
  // The log holds the same records.
  EXPECT_EQ(Lines(*station.bench.work.Read("parts.log")).size(), 12u);
}

// A board whose programming fails keeps its numbers, recorded as failed; the
// next part takes the next; the failures in a row stop the station by name.
TEST(ZevctlStation, AFailedPartKeepsItsNumberAndFailuresInARowStopTheStation) {
  Station station(2, {"--fail-program-block", "3"});
  station.bench.work.Write("job.toml", Job(kFirmwareSha256, "max_failures_in_a_row = 2\n"));
  const std::string& failing = station.ports[1];
  const CtlResult run = station.Run("\n\n\n\n");
  // block_failed: the device said no.
  ASSERT_TRUE(Ended(run, 1));
  EXPECT_NE(run.err.find(failing + ": 2 failures in a row: the station stops\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(LastLine(run.err),
            "job controller-v3: 2 good, 2 failed, yield 50.0%; stopped: 2 "
            "failures in a row on " +
                failing);

  const std::vector<ResultLine> results = Results(run.out);
  ASSERT_EQ(results.size(), 4u) << run.out;
  std::set<std::string> serials;
  for (const ResultLine& line : results) {
    serials.insert(line.serial);
    EXPECT_EQ(line.result, line.port == failing
                               ? "failed block_failed: programming: the board could not "
                                 "program block 3"
                               : "ok");
  }
  EXPECT_EQ(serials, (std::set<std::string>{"1000", "1001", "1002", "1003"}));

  const std::vector<station::PartRow> rows = station.Parts();
  ASSERT_EQ(rows.size(), 4u);
  for (const station::PartRow& row : rows) {
    SCOPED_TRACE(row.port);
    ASSERT_TRUE(row.serial);
    if (row.port == failing) {
      EXPECT_EQ(row.end.result, "block_failed");
      EXPECT_EQ(row.end.positionUnit, "block");
      EXPECT_EQ(row.end.positionAt, 3u);
    } else {
      EXPECT_EQ(row.end.result, "ok");
    }
  }
  EXPECT_EQ(RunsStopped(station.bench.work.Path() / "records.sqlite"),
            std::vector<std::string>{"failures"});
}

// The job is the one that was checked: an image changed since is refused
// before the database is opened or any byte sent.
TEST(ZevctlStation, AnImageChangedAfterTheJobIsRefusedWithNoByteSent) {
  Station station(1);
  station.bench.work.Write("job.toml", Job(kFirmwareSha256));
  std::string changed = Firmware();
  changed[0] = '\x12';
  station.bench.work.Write("fw.bin", changed);
  const CtlResult run = station.Run("\n", {"--trace", "wire.txt"});
  ASSERT_TRUE(Ended(run, 3));
  EXPECT_EQ(run.out, "");
  const std::regex fault(R"(job\.toml: image fw\.bin: its sha256 is [0-9a-f]{64}, not the job's
)");
  EXPECT_TRUE(std::regex_match(run.err, fault)) << run.err;
  EXPECT_FALSE(station.bench.work.Read("wire.txt"));
  EXPECT_FALSE(station.bench.work.Read("records.sqlite"));
  EXPECT_TRUE(station.Epr2(station.ports[0]) == std::string(k27C64, '\xFF'));
}

// What stops the station besides its failures, and the statuses it ends with.
TEST(ZevctlStation, TheCountQAndTheEndOfInputStopIt) {
  struct Case {
    const char* name;
    std::string extra;  // of the job
    std::string input;
    std::size_t parts;
    std::string why;
    std::string row;  // the run's why
  };
  const Case kCases[] = {
      // 2 boards, 3 to make: the second round runs one board only.
      {"count", "count = 3\n", "\n\n\n\n", 3, "the count of 3 good parts is reached", "count"},
      {"q", "", "\nq\n\n", 2, "the operator stopped it", "operator"},
      {"end of input", "", "\n", 2, "the end of the input", "end_of_input"},
      {"no go at all", "", "", 0, "the end of the input", "end_of_input"},
      // An answer that is neither is asked again.
      {"other answers", "", "go\nq\n", 0, "the operator stopped it", "operator"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Station station(2);
    station.bench.work.Write("job.toml", Job(kFirmwareSha256, c.extra));
    const CtlResult run = station.Run(c.input);
    ASSERT_TRUE(Ended(run, 0));
    EXPECT_EQ(Results(run.out).size(), c.parts) << run.out;
    EXPECT_NE(LastLine(run.err).find("; stopped: " + c.why), std::string::npos) << run.err;
    EXPECT_EQ(station.Parts().size(), c.parts);
    EXPECT_EQ(RunsStopped(station.bench.work.Path() / "records.sqlite"),
              std::vector<std::string>{c.row});
  }
}

// A stop signal in the middle of a round: the part ends as today's commands
// end, its row says so, and the station ends with the signal's status.
TEST(ZevctlStation, AStopSignalEndsThePartAndTheStation) {
  Bench bench;
  const std::string port = bench.Board({"--baud", "9600", "--epr2", "27C64:blank"});
  bench.work.Write("fw.bin", Firmware());
  bench.work.Write("job.toml", Job(kFirmwareSha256));
  CtlProcess run(bench.work.Path(),
                 {"-p", port, "job", "run", "job.toml", "--db", "records.sqlite"},
                 {.input = "\n\n"});
  ASSERT_TRUE(run.WaitForError("program epr2: 10%", Millis(20000)));
  run.Signal(SIGTERM);
  const CtlResult result = run.Finish(Millis(10000));
  ASSERT_TRUE(Ended(result, 128 + SIGTERM));
  EXPECT_EQ(result.out, port + " 1000 failed signal: stopped: SIGTERM\n");
  EXPECT_EQ(LastLine(result.err),
            "job controller-v3: 0 good, 1 failed, yield 0.0%; stopped: SIGTERM");
  const std::vector<station::PartRow> rows =
      station::OpenRecordStore((bench.work.Path() / "records.sqlite").string(),
                               station::StoreAccess::kRead)
          ->Parts({});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].end.result, "signal");
  EXPECT_EQ(rows[0].serial, 1000u);
  EXPECT_EQ(RunsStopped(bench.work.Path() / "records.sqlite"), std::vector<std::string>{"signal"});
}

// Another program holding the database's write lock for longer than the
// store waits (10 s): the part's end cannot be written, and the station
// stops before its next part.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() { Release(); }
  void Release() {
    if (db_ == nullptr) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(ZevctlStation, ADatabaseThatCannotBeWrittenStopsTheStationBeforeTheNextPart) {
  Bench bench;
  const std::string port =
      bench.Board({"--baud", "9600", "--epr2", "27C64:blank", "--change-parts"});
  bench.work.Write("fw.bin", Firmware());
  std::string job = Job(kFirmwareSha256);
  job.replace(job.find("[\"blank\", \"program\", \"verify\"]"), 30, "[\"program\"]");
  bench.work.Write("job.toml", job);
  CtlProcess run(bench.work.Path(),
                 {"-p", port, "job", "run", "job.toml", "--db", "records.sqlite"},
                 {.input = "\n\n"});
  ASSERT_TRUE(run.WaitForError("program epr2: 10%", Millis(20000)));
  WriteLock lock(bench.work.Path() / "records.sqlite");
  ASSERT_TRUE(run.WaitForError("program epr2: 100%", Millis(20000)));
  // The part's end waits 10 s and fails; the run's end, after it, finds
  // the database free again.
  std::this_thread::sleep_for(Millis(13000));
  lock.Release();
  const CtlResult result = run.Finish(Millis(20000));
  ASSERT_TRUE(Ended(result, 3));
  EXPECT_EQ(result.out, port + " 1000 ok\n");
  EXPECT_NE(LastLine(result.err)
                .find("job controller-v3: 1 good, 0 failed, yield 100.0%; "
                      "stopped: "),
            std::string::npos)
      << result.err;
  EXPECT_NE(LastLine(result.err).find("locked"), std::string::npos) << result.err;
  const std::vector<station::PartRow> rows =
      station::OpenRecordStore((bench.work.Path() / "records.sqlite").string(),
                               station::StoreAccess::kRead)
          ->Parts({});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].end.result, station::kPartInProgress);
  EXPECT_EQ(RunsStopped(bench.work.Path() / "records.sqlite"), std::vector<std::string>{"store"});
}

// A database that cannot be opened is told before any board is touched.
TEST(ZevctlStation, ADatabaseThatCannotBeOpenedTouchesNoBoard) {
  Station station(1);
  station.bench.work.Write("job.toml", Job(kFirmwareSha256));
  const CtlResult run = station.bench.Run({"-p", station.ports[0], "--trace", "wire.txt", "job",
                                           "run", "job.toml", "--db", "fw.bin/records.sqlite"},
                                          {.input = "\n"});
  ASSERT_TRUE(Ended(run, 3));
  EXPECT_EQ(run.out, "");
  // The database named, and why.
  EXPECT_NE(run.err.find("fw.bin/records.sqlite: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << run.err;
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_FALSE(station.bench.work.Read("wire.txt"));
  EXPECT_TRUE(station.Epr2(station.ports[0]) == std::string(k27C64, '\xFF'));
}

// The board must be the job's: its model when the job names one, the EPROM
// type always, found out before anything is programmed.
TEST(ZevctlStation, ABoardOrAPartThatIsNotTheJobsIsRefusedUnprogrammed) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    std::string extra;  // of the job
    std::string result;
    std::size_t eprom;
    bool programOnly = false;  // no blank check to tell the type first
  };
  const std::string anotherType =
      "failed wrong_board: EPROM type: the board reports a 27C128, the job is for a 27C64";
  const Case kCases[] = {
      {"another EPROM type", {"--epr2", "27C128:blank"}, "", anotherType, 16384},
      {"another EPROM type, programmed without a blank check",
       {"--epr2", "27C128:blank"},
       "",
       anotherType,
       16384,
       true},
      {"another model",
       {"--epr2", "27C64:blank"},
       "model = 131\n",
       "failed wrong_board: board: a 130 board, the job is for a 131",
       k27C64},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    const std::string port = bench.Board(c.board);
    bench.work.Write("fw.bin", Firmware());
    std::string job = Job(kFirmwareSha256, c.extra);
    if (c.programOnly) {
      const std::string steps = R"(["blank", "program", "verify"])";
      job.replace(job.find(steps), steps.size(), R"(["program"])");
    }
    bench.work.Write("job.toml", job);
    const CtlResult run = bench.Run(
        {"-q", "-p", port, "job", "run", "job.toml", "--db", "records.sqlite"}, {.input = "\n"});
    ASSERT_TRUE(Ended(run, 0));
    EXPECT_EQ(run.out, port + " 1000 " + c.result + "\n");
    ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "read", "epr2", "E.BIN"}), 0));
    EXPECT_TRUE(bench.work.Read("E.BIN") == std::string(c.eprom, '\xFF'));
  }
}

// A MACH job: the image programmed (erase, blocks, read-back) as the job
// says, protected on a 131 board; a 130 board cannot take the protection
// and is left as it was.
TEST(ZevctlStation, AMachJobProgramsAndProtectsAsTheJobSays) {
  Bench source(131);
  const std::string patterned = source.Board({"--mach", "pattern"});
  ASSERT_TRUE(
      Ended(source.Run({"-q", "--log", "read.log", "-p", patterned, "read", "mach", "P.MAC"}), 0));
  const std::string sha256 =
      json::parse(Lines(*source.work.Read("read.log")).front())["sha256"].get<std::string>();
  const std::string job =
      "job = \"decoder\"\n"
      "device = \"mach\"\n"
      "image = \"P.MAC\"\n"
      "sha256 = \"" +
      sha256 +
      "\"\n"
      "steps = [\"program\"]\n"
      "protect = true\n";
  for (const int model : {131, 130}) {
    SCOPED_TRACE(model);
    Bench bench(model);
    const std::string port = bench.Board();
    bench.work.Write("P.MAC", *source.work.Read("P.MAC"));
    bench.work.Write("job.toml", job);
    const CtlResult run = bench.Run({"-q", "-p", port, "--trace", "wire.txt", "job", "run",
                                     "job.toml", "--db", "records.sqlite"},
                                    {.input = "\n"});
    ASSERT_TRUE(Ended(run, 0));
    if (model == 131) {
      EXPECT_EQ(run.out, port + " - ok\n");
      ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "verify", "mach", "P.MAC"}), 0));
      // "P", then "R": the programming that sets the protection.
      EXPECT_TRUE(std::regex_search(*bench.work.Read("wire.txt"),
                                    std::regex(" > 50\n[0-9]+ [^ ]+ < 50\n[0-9]+ [^ ]+ > 52\n")))
          << *bench.work.Read("wire.txt");
    } else {
      EXPECT_EQ(run.out, port + " - failed wrong_board: board: the 130 board has no protection\n");
      ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "blank", "mach"}), 0));
    }
  }
}

TEST(ZevctlStation, TheJobDecidesWhatTheCommandLineMayNot) {
  Station station(1);
  station.bench.work.Write("job.toml", Job(kFirmwareSha256));
  const std::vector<std::string> kRefused[] = {
      {"--force"}, {"--json"}, {"--format", "bin"}, {"--diff", "d.txt"}};
  for (const std::vector<std::string>& options : kRefused) {
    SCOPED_TRACE(options.front());
    const CtlResult run = station.Run("\n", options);
    ASSERT_TRUE(Ended(run, 2));
    EXPECT_EQ(run.err,
              "zevctl: job run: the job decides; " + options.front() + " is not for a station\n");
  }
  const CtlResult image = station.bench.Run(
      {"-p", station.ports[0], "job", "run", "job.toml", "fw.bin", "--db", "records.sqlite"},
      {.input = "\n"});
  ASSERT_TRUE(Ended(image, 2));
  EXPECT_FALSE(station.bench.work.Read("records.sqlite"));

  // A log or a trace over the station's own files would change them.
  for (const auto& [option, file, text] : {std::tuple{"--log", "fw.bin", "is the job's image"},
                                           std::tuple{"--trace", "job.toml", "is the job file"}}) {
    SCOPED_TRACE(option);
    const CtlResult over = station.Run("\n", {option, file});
    ASSERT_TRUE(Ended(over, 2));
    EXPECT_EQ(over.err, std::string("zevctl: ") + option + ": " + file + " " + text +
                            ": give another name\n");
  }
  EXPECT_EQ(station.bench.work.Read("fw.bin"), Firmware());
  EXPECT_FALSE(station.bench.work.Read("records.sqlite"));
}

}  // namespace
}  // namespace zev::e2e
