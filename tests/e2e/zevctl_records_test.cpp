// zevctl stats and zevctl history as an auditor runs them, on a database the
// test fills through the station's own store, an SQLite file or a PostgreSQL
// server the test starts: one job's parts on two boards over two hours, a
// failure of each kind, a part cut off, and another job's part the next day.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "station/record_store.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/postgres_server.h"
#include "tests/support/text_lines.h"

namespace zev::e2e {
namespace {

using station::PartEnd;

using test::Lines;

using test::CsvFields;

class ZevctlRecordReports : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      std::string why;
      test::PostgresServer* server = test::SharedPostgresServer(why);
      if (server != nullptr) {
        db = server->NewDatabase();
      } else if (test::SkipWithoutPostgres()) {
        GTEST_SKIP() << why;
      } else {
        FAIL() << why;
      }
    }
    const auto store = station::OpenRecordStore(db);
    const std::int64_t run = store->BeginRun({.job = "controller-v3",
                                              .jobFile = "/bench/controller-v3.toml",
                                              .jobSha256 = "7d1a",
                                              .imageSha256 = "9f2c",
                                              .host = "bench-2",
                                              .operatorName = "marie",
                                              .started = "2026-12-24T16:00:00Z"});
    const station::SerialRequest serials{.first = 1000, .step = 1};
    const auto part = [&](std::int64_t inRun, const std::string& port, const std::string& started,
                          std::optional<station::SerialRequest> serial) {
      return store->StartPart({.run = inRun, .port = port, .started = started, .serial = serial});
    };
    const auto ended = [](const std::string& port, const std::string& result,
                          const std::string& detail, const std::string& at) {
      PartEnd end;
      end.portDevice = port;
      end.board = "ZEV131 V2.00";
      end.epromType = "27C256";
      end.result = result;
      end.detail = detail;
      end.imageChecksum = "80AC";
      end.ended = at;
      end.record = R"({"result":")" + result + R"("})";
      return end;
    };

    const station::StartedPart first = part(run, "/dev/ttyUSB0", "2026-12-24T16:05:00Z", serials);
    store->EndPart(first.id, ended("/dev/ttyUSB0", "ok", "", "2026-12-24T16:05:40Z"));

    const station::StartedPart second = part(run, "/dev/ttyUSB1", "2026-12-24T16:05:30Z", serials);
    PartEnd mismatch = ended("/dev/ttyUSB1", "verification_mismatch",
                             "byte 0x7FF0 is 00, expected 10", "2026-12-24T16:06:10Z");
    // What a board sent, as a store may hold it: the report must keep its lines.
    mismatch.board = "ZEV131\r\n\"V2\"";
    mismatch.positionUnit = "byte";
    mismatch.positionAt = 32752;
    mismatch.positionTotal = 32768;
    store->EndPart(second.id, mismatch);

    const station::StartedPart third = part(run, "/dev/ttyUSB0", "2026-12-24T17:10:00Z", serials);
    store->EndPart(third.id, ended("/dev/ttyUSB0", "ok", "", "2026-12-24T17:10:40Z"));

    const station::StartedPart fourth = part(run, "/dev/ttyUSB1", "2026-12-24T17:10:30Z", serials);
    store->EndPart(fourth.id, ended("/dev/ttyUSB1", "not_blank", "not blank, programmed at 0123",
                                    "2026-12-24T17:10:35Z"));

    // The station stopped while this one was on its board.
    const station::StartedPart fifth = part(run, "/dev/ttyUSB0", "2026-12-24T17:40:00Z", serials);

    const std::int64_t other = store->BeginRun({.job = "other",
                                                .jobFile = "/bench/other.toml",
                                                .jobSha256 = "11aa",
                                                .imageSha256 = "22bb",
                                                .host = "bench-5",
                                                .operatorName = "paul",
                                                .started = "2026-12-25T07:59:00Z"});
    const station::StartedPart sixth = part(other, "tcp:bench5:3002", "2026-12-25T08:00:00Z", {});
    store->EndPart(sixth.id, ended("tcp:bench5:3002", "ok", "", "2026-12-25T08:00:30Z"));

    // Consecutive numbers from the job's first, a failed part keeping its own.
    serialOf = {first.serial,  second.serial, third.serial,
                fourth.serial, fifth.serial,  sixth.serial};
    ASSERT_EQ(serialOf, (std::vector<std::optional<std::uint64_t>>{1000, 1001, 1002, 1003, 1004,
                                                                   std::nullopt}));
    ids = {first.id, second.id, third.id, fourth.id, fifth.id, sixth.id};
  }

  CtlResult Zevctl(std::vector<std::string> args, const CtlSetup& setup = {}) {
    args.insert(args.begin() + 1, {"--db", db});
    return RunZevctl(work.Path(), args, setup);
  }

  TempDir work;
  std::string db = (work.Path() / "records.sqlite").string();
  std::vector<std::optional<std::uint64_t>> serialOf;
  std::vector<std::int64_t> ids;
};

TEST_P(ZevctlRecordReports, StatsCountEveryPartAndEachFilterNarrowsThem) {
  const CtlResult all = Zevctl({"stats"});
  ASSERT_TRUE(Ended(all, 0));
  // 3 good of the 5 that ended; the part cut off counts in neither.
  EXPECT_EQ(all.out,
            "6 parts: 3 good, 2 failed, 1 in progress, yield 60.0%\n"
            "\n"
            "failed by result       parts\n"
            "not_blank                  1\n"
            "verification_mismatch      1\n"
            "\n"
            "board            parts  good  failed  in progress   yield\n"
            "/dev/ttyUSB0         3     2       0            1  100.0%\n"
            "/dev/ttyUSB1         2     0       2            0    0.0%\n"
            "tcp:bench5:3002      1     1       0            0  100.0%\n"
            "\n"
            "hour (UTC)        parts  good  failed  in progress   yield\n"
            "2026-12-24 16:00      2     1       1            0   50.0%\n"
            "2026-12-24 17:00      3     1       1            1   50.0%\n"
            "2026-12-25 08:00      1     1       0            0  100.0%\n");
  EXPECT_EQ(all.err, "");

  struct Case {
    std::vector<std::string> args;
    const char* first;
  };
  const Case kCases[] = {
      {{"stats", "--job", "controller-v3"},
       "5 parts: 2 good, 2 failed, 1 in progress, yield 50.0%"},
      {{"stats", "--job", "nothing-like-it"}, "no parts"},
      {{"stats", "--since", "2026-12-24T17:10:00Z"},
       "4 parts: 2 good, 1 failed, 1 in progress, yield 66.7%"},
      // 17:10:30 in UTC: the start itself is in.
      {{"stats", "--since", "2026-12-24T18:10:30+01:00"},
       "3 parts: 1 good, 1 failed, 1 in progress, yield 50.0%"},
      {{"stats", "--since", "2026-12-25"}, "1 part: 1 good, 0 failed, 0 in progress, yield 100.0%"},
      {{"stats", "--since", "2026-12-24", "--job", "other"},
       "1 part: 1 good, 0 failed, 0 in progress, yield 100.0%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CtlResult result = Zevctl(c.args);
    ASSERT_TRUE(Ended(result, 0));
    EXPECT_EQ(Lines(result.out).at(0), c.first);
  }
}

TEST_P(ZevctlRecordReports, HistoryNewestFirstOneLineAPartAndItsFilters) {
  const CtlResult all = Zevctl({"history"});
  ASSERT_TRUE(Ended(all, 0));
  // Start 20, job 13, serial 4 and port 15 with their gaps take 60 columns;
  // 20 are left for the result, cut with its mark.
  EXPECT_EQ(all.out,
            "2026-12-25T08:00:00Z  other             -  tcp:bench5:3002  ok\n"
            "2026-12-24T17:40:00Z  controller-v3  1004  /dev/ttyUSB0     in_progress\n"
            "2026-12-24T17:10:30Z  controller-v3  1003  /dev/ttyUSB1     not_blank: not bl...\n"
            "2026-12-24T17:10:00Z  controller-v3  1002  /dev/ttyUSB0     ok\n"
            "2026-12-24T16:05:30Z  controller-v3  1001  /dev/ttyUSB1     verification_mism...\n"
            "2026-12-24T16:05:00Z  controller-v3  1000  /dev/ttyUSB0     ok\n");

  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case kCases[] = {
      // The job asked for: no job column. Start 20, serial 1, port 15 and
      // their gaps take 42 columns, 38 are left.
      {{"history", "--job", "other"}, "2026-12-25T08:00:00Z  -  tcp:bench5:3002  ok\n"},
      {{"history", "--job", "controller-v3", "--serial", "1003"},
       "2026-12-24T17:10:30Z  1003  /dev/ttyUSB1  not_blank: not blank, programmed at...\n"},
      // No job asked for: the job shown, even where every part is of one.
      // Start 20, job 13, serial 4, port 12 and their gaps: 57, 23 are left.
      {{"history", "--serial", "1003"},
       "2026-12-24T17:10:30Z  controller-v3  1003  /dev/ttyUSB1  not_blank: not blank...\n"},
      {{"history", "--serial", "999"}, ""},
      // Every part that is not good: the one cut off too.
      {{"history", "--failed"},
       "2026-12-24T17:40:00Z  controller-v3  1004  /dev/ttyUSB0  in_progress\n"
       "2026-12-24T17:10:30Z  controller-v3  1003  /dev/ttyUSB1  not_blank: not blank...\n"
       "2026-12-24T16:05:30Z  controller-v3  1001  /dev/ttyUSB1  verification_mismatc...\n"},
      {{"history", "--failed", "--job", "other"}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CtlResult result = Zevctl(c.args);
    ASSERT_TRUE(Ended(result, 0));
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_P(ZevctlRecordReports, HistoryAsJsonAndCsvReadsBackFieldForField) {
  const CtlResult json = Zevctl({"history", "--json"});
  ASSERT_TRUE(Ended(json, 0));
  const std::vector<std::string> objects = Lines(json.out);
  ASSERT_EQ(objects.size(), 6u);
  std::vector<std::int64_t> order;
  for (const std::string& line : objects) order.push_back(nlohmann::json::parse(line)["id"]);
  EXPECT_EQ(order, (std::vector<std::int64_t>{ids[5], ids[4], ids[3], ids[2], ids[1], ids[0]}));

  const auto mismatch = nlohmann::json::parse(objects[4]);
  EXPECT_EQ(mismatch["job"], "controller-v3");
  EXPECT_EQ(mismatch["job_sha256"], "7d1a");
  EXPECT_EQ(mismatch["image_sha256"], "9f2c");
  EXPECT_EQ(mismatch["serial"], 1001);
  EXPECT_EQ(mismatch["port"], "/dev/ttyUSB1");
  EXPECT_EQ(mismatch["port_device"], "/dev/ttyUSB1");
  EXPECT_EQ(mismatch["board"], "ZEV131\r\n\"V2\"");
  EXPECT_EQ(mismatch["eprom_type"], "27C256");
  EXPECT_EQ(mismatch["result"], "verification_mismatch");
  EXPECT_EQ(mismatch["detail"], "byte 0x7FF0 is 00, expected 10");
  EXPECT_EQ(mismatch["position"],
            nlohmann::json::parse(R"({"unit": "byte", "at": 32752, "total": 32768})"));
  EXPECT_EQ(mismatch["image_checksum"], "80AC");
  EXPECT_EQ(mismatch["started"], "2026-12-24T16:05:30Z");
  EXPECT_EQ(mismatch["ended"], "2026-12-24T16:06:10Z");
  EXPECT_EQ(mismatch["operator"], "marie");
  EXPECT_EQ(mismatch["host"], "bench-2");
  EXPECT_EQ(mismatch["record"], nlohmann::json::parse(R"({"result": "verification_mismatch"})"));
  const auto cutOff = nlohmann::json::parse(objects[1]);
  EXPECT_EQ(cutOff["result"], "in_progress");
  EXPECT_TRUE(cutOff["ended"].is_null());
  EXPECT_EQ(cutOff["serial"], 1004);
  EXPECT_TRUE(nlohmann::json::parse(objects[0])["serial"].is_null());

  const CtlResult csv = Zevctl({"history", "--csv", "--failed"});
  ASSERT_TRUE(Ended(csv, 0));
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            "id,run,job,serial,port,port_device,port_by_id,board,eprom_type,result,detail,"
            "position_unit,position_at,position_total,image_checksum,started,ended,operator,host,"
            "job_sha256,image_sha256");
  const std::vector<std::string> fields = CsvFields(rows[3]);
  ASSERT_EQ(fields.size(), 21u);
  EXPECT_EQ(fields[0], std::to_string(ids[1]));
  EXPECT_EQ(fields[3], "1001");
  // The board's line ends escaped, its quotes doubled inside quotes.
  EXPECT_EQ(fields[7], "ZEV131\\x0D\\x0A\"V2\"");
  EXPECT_EQ(fields[10], "byte 0x7FF0 is 00, expected 10");
  EXPECT_EQ((std::vector<std::string>(fields.begin() + 11, fields.begin() + 14)),
            (std::vector<std::string>{"byte", "32752", "32768"}));
  EXPECT_EQ(CsvFields(rows[1]).at(9), "in_progress");
  EXPECT_EQ(CsvFields(rows[2]).at(9), "not_blank");
}

TEST_P(ZevctlRecordReports, AWriteThatFailsEndsTheReportWithItsStatus) {
  for (const char* format : {"--json", "--csv"}) {
    SCOPED_TRACE(format);
    const CtlResult result = Zevctl({"history", format}, {.outputFile = "/dev/full"});
    ASSERT_TRUE(Ended(result, 3));
    EXPECT_TRUE(result.err.starts_with("zevctl: ")) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
  const CtlResult stats = Zevctl({"stats"}, {.outputFile = "/dev/full"});
  ASSERT_TRUE(Ended(stats, 3));
}

TEST_P(ZevctlRecordReports, AReaderThatGoesAwayEndsTheHistoryWithTheStatusOfAFailedWrite) {
  {
    // Far more than a pipe and its reader's first read hold.
    const auto store = station::OpenRecordStore(db);
    const std::int64_t run = store->BeginRun({.job = "long",
                                              .jobFile = "/bench/long.toml",
                                              .jobSha256 = "33cc",
                                              .imageSha256 = "44dd",
                                              .host = "bench-2",
                                              .operatorName = "marie",
                                              .started = "2026-12-26T08:00:00Z"});
    PartEnd end{.portDevice = "/dev/ttyUSB0",
                .result = "ok",
                .ended = "2026-12-26T08:00:41Z",
                .record = "\"" + std::string(1000, 'r') + "\""};
    for (int i = 0; i < 400; ++i) {
      const auto part =
          store->StartPart({.run = run, .port = "/dev/ttyUSB0", .started = "2026-12-26T08:00:00Z"});
      store->EndPart(part.id, end);
    }
  }
  const std::string script = std::string("'") + ZEVCTL_PATH + "' history --json --db '" + db +
                             "' | head -1 >/dev/null; echo \"zevctl ${PIPESTATUS[0]}\"";
  const CtlResult result =
      RunZevctl(work.Path(), {"-c", script}, {.program = std::string("/bin/bash")});
  ASSERT_TRUE(Ended(result, 0)) << result.err;
  EXPECT_EQ(result.out, "zevctl 3\n");
  EXPECT_EQ(result.err, "zevctl: cannot write standard output: Broken pipe\n");
}

INSTANTIATE_TEST_SUITE_P(Databases, ZevctlRecordReports, testing::Values("sqlite", "postgresql"),
                         [](const auto& param) { return param.param; });

TEST(ZevctlRecordReportsRefused, AMissingDatabaseIsNamedAndNotCreated) {
  TempDir work;
  const CtlResult named = RunZevctl(work.Path(), {"stats", "--db", "nowhere/records.sqlite"});
  ASSERT_TRUE(Ended(named, 3));
  EXPECT_EQ(named.out, "");
  // Named as given, or by the path it stands for here: one line.
  EXPECT_NE(named.err.find("nowhere/records.sqlite: "), std::string::npos) << named.err;
  EXPECT_EQ(named.err.find('\n'), named.err.size() - 1) << named.err;

  // The default, under $XDG_DATA_HOME.
  const CtlResult byDefault =
      RunZevctl(work.Path(), {"history"},
                {.environment = {{"XDG_DATA_HOME", (work.Path() / "data").string()}}});
  ASSERT_TRUE(Ended(byDefault, 3));
  EXPECT_NE(byDefault.err.find((work.Path() / "data/zevprog/records.sqlite: ").string()),
            std::string::npos)
      << byDefault.err;
  EXPECT_TRUE(work.Names().empty()) << testing::PrintToString(work.Names());
}

TEST(ZevctlRecordReportsRefused, ADatabaseTheSystemCannotLookAtIsAFailureOfTheDatabase) {
  TempDir work;
  // One name of the path longer than a folder may hold (255 bytes).
  const std::string where = std::string(300, 'a') + "/records.sqlite";
  const CtlResult result = RunZevctl(work.Path(), {"history", "--db", where});
  ASSERT_TRUE(Ended(result, 3));
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(where + ": "), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

TEST(ZevctlRecordReportsRefused, AServerOutOfReachIsNamedWithoutItsPassword) {
  TempDir work;
  // Nothing listens on port 1 of the loopback: refused at once.
  const CtlResult result = RunZevctl(
      work.Path(), {"history", "--db", "postgresql://station:s3cret@127.0.0.1:1/records"});
  ASSERT_TRUE(Ended(result, 3));
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("postgresql://station")) << result.err;
  EXPECT_NE(result.err.find("@127.0.0.1:1/records: "), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("s3cret"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

TEST(ZevctlRecordReportsRefused, AMalformedSinceIsAUsageError) {
  TempDir work;
  for (const char* since : {"2026-02-30", "24/12/2026", "2026-12-24T16:00:00"}) {
    SCOPED_TRACE(since);
    const CtlResult result = RunZevctl(work.Path(), {"stats", "--since", since});
    ASSERT_TRUE(Ended(result, 2));
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(std::string("--since: a date YYYY-MM-DD or an RFC 3339 time, not ") +
                              since),
              std::string::npos)
        << result.err;
  }
}

}  // namespace
}  // namespace zev::e2e
