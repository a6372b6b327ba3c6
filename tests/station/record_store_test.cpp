// The records' store on each database: the schema, the rows as written, the
// serial numbers and the queries.
#include "station/record_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "tests/station/store_backends.h"
#include "tests/support/postgres_server.h"
#include "tests/support/test_process.h"

namespace zev::station {
namespace {

using test::RawRows;
using test::StoreBackend;

struct Database {
  std::string name;
  std::unique_ptr<StoreBackend> (*make)(std::string& why);
};

void PrintTo(const Database& database, std::ostream* out) { *out << database.name; }

std::unique_ptr<StoreBackend> Sqlite(std::string&) { return test::MakeSqliteBackend(); }
std::unique_ptr<StoreBackend> Postgres(std::string& why) { return test::MakePostgresBackend(why); }

RunStart ARun(std::string job = "controller-v3", std::string started = "2026-12-26T08:00:00Z") {
  return {.job = std::move(job),
          .jobFile = "/srv/jobs/controller-v3.toml",
          .jobSha256 = std::string(64, 'a'),
          .imageSha256 = std::string(64, 'b'),
          .host = "line2-station1",
          .operatorName = "mdupont",
          .started = std::move(started)};
}

PartStart APart(std::int64_t run, std::string started, std::optional<SerialRequest> serial = {}) {
  return {.run = run, .port = "/dev/ttyUSB0", .started = std::move(started), .serial = serial};
}

PartEnd AnEnd(std::string result, std::string ended = "2026-12-26T08:01:00Z") {
  PartEnd end;
  end.portDevice = "/dev/ttyUSB0";
  end.board = "EPR2 V1.31";
  end.epromType = "27C256";
  end.result = std::move(result);
  end.ended = std::move(ended);
  end.record = "{}";
  return end;
}

constexpr SerialRequest kFrom1000{.first = 1000, .step = 1};

std::vector<std::uint64_t> Serials(const std::vector<PartRow>& parts) {
  std::vector<std::uint64_t> serials;
  for (const PartRow& part : parts) serials.push_back(part.serial.value_or(0));
  return serials;
}

class RecordStoreTest : public ::testing::TestWithParam<Database> {
 protected:
  void SetUp() override {
    std::string why;
    backend_ = GetParam().make(why);
    if (backend_) {
      where_ = backend_->Fresh();
    } else if (test::SkipWithoutPostgres()) {
      GTEST_SKIP() << why;
    } else {
      FAIL() << why;
    }
  }

  std::unique_ptr<StoreBackend> backend_;
  std::string where_;
};

TEST_P(RecordStoreTest, MigratesAnEmptyDatabase) {
  OpenRecordStore(where_);
  EXPECT_EQ(backend_->Raw(where_, "SELECT name, value FROM meta"),
            (RawRows{{"schema_version", "1"}}));
  const std::vector<std::pair<std::string, std::vector<std::string>>> kTables = {
      {"meta", {"name", "value"}},
      {"runs",
       {"id", "job", "job_file", "job_sha256", "image_sha256", "host", "operator", "started",
        "ended", "why"}},
      {"parts",
       {"id", "run", "serial", "port", "port_device", "port_by_id", "board", "eprom_type", "result",
        "detail", "position_unit", "position_at", "position_total", "image_checksum", "started",
        "ended", "record"}},
      {"serial_counters", {"job", "next_serial"}},
  };
  for (const auto& [table, columns] : kTables) {
    SCOPED_TRACE(table);
    RawRows expected;
    for (const std::string& column : columns) expected.push_back({column});
    EXPECT_EQ(backend_->Raw(where_, backend_->ColumnsOf(table)), expected);
  }
}

TEST_P(RecordStoreTest, OpeningAgainKeepsTheRecordsAndTheSchema) {
  {
    auto store = OpenRecordStore(where_);
    const auto run = store->BeginRun(ARun());
    store->StartPart(APart(run, "2026-12-26T08:00:01Z", kFrom1000));
  }
  auto store = OpenRecordStore(where_);
  EXPECT_EQ(backend_->Raw(where_, "SELECT name, value FROM meta"),
            (RawRows{{"schema_version", "1"}}));
  const auto run = store->BeginRun(ARun());
  store->StartPart(APart(run, "2026-12-26T08:00:02Z", kFrom1000));
  EXPECT_EQ(Serials(store->Parts({})), (std::vector<std::uint64_t>{1001, 1000}));
}

TEST_P(RecordStoreTest, RefusesTheRecordsOfANewerProgram) {
  OpenRecordStore(where_);
  backend_->Raw(where_, "UPDATE meta SET value = '2' WHERE name = 'schema_version'");
  for (const StoreAccess access : {StoreAccess::kWrite, StoreAccess::kRead}) {
    try {
      OpenRecordStore(where_, access);
      ADD_FAILURE() << "opened";
    } catch (const StoreFailure& failure) {
      EXPECT_NE(
          std::string(failure.what()).find("newer program (schema version 2; this one knows 1)"),
          std::string::npos)
          << failure.what();
    }
  }
  EXPECT_EQ(backend_->Raw(where_, "SELECT value FROM meta"), (RawRows{{"2"}}));
}

TEST_P(RecordStoreTest, ReadingCreatesNothingAndWritesNothing) {
  try {
    OpenRecordStore(where_, StoreAccess::kRead);
    ADD_FAILURE() << "an empty database opened for reading";
  } catch (const StoreFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find(where_), std::string::npos) << failure.what();
  }
  EXPECT_EQ(backend_->Tables(where_), RawRows{});
  {
    auto writer = OpenRecordStore(where_);
    writer->StartPart(APart(writer->BeginRun(ARun()), "2026-12-26T08:00:01Z"));
  }
  auto reader = OpenRecordStore(where_, StoreAccess::kRead);
  EXPECT_EQ(reader->Parts({}).size(), 1U);
  EXPECT_THROW(reader->BeginRun(ARun()), StoreFailure);
}

TEST_P(RecordStoreTest, ReadsAPartBackFieldByField) {
  auto store = OpenRecordStore(where_);
  const std::int64_t run = store->BeginRun(ARun());
  const StartedPart started = store->StartPart({.run = run,
                                                .port = "tcp:bench:4001",
                                                .started = "2026-12-26T08:00:01.250Z",
                                                .serial = SerialRequest{.first = 4200, .step = 5}});
  ASSERT_EQ(started.serial, 4200U);
  PartEnd end{.portDevice = "tcp:bench:4001",
              .portById = "usb-FTDI_FT232R_A10K3XYZ-if00-port0",
              .board = "EPR2 V1.31 \\x01",
              .epromType = "27C256",
              .result = "verify_failed",
              .detail = "0x7FF0: 0x12 read, 0x34 written",
              .positionUnit = "byte",
              .positionAt = 32752,
              .positionTotal = 32768,
              .imageChecksum = "9F2C",
              .ended = "2026-12-26T08:00:09Z",
              .record = R"({"result":"verify_failed","serial":4200})"};
  store->EndPart(started.id, end);
  const StartedPart open = store->StartPart(APart(run, "2026-12-26T08:00:10Z"));

  const auto parts = store->Parts({});
  ASSERT_EQ(parts.size(), 2U);
  const PartRow& cut = parts[0];
  EXPECT_EQ(cut.id, open.id);
  EXPECT_EQ(cut.serial, std::nullopt);
  EXPECT_EQ(cut.end.result, "in_progress");
  EXPECT_EQ(cut.ended, std::nullopt);
  EXPECT_EQ(cut.end.portById, std::nullopt);
  EXPECT_EQ(cut.end.positionAt, std::nullopt);

  const PartRow& part = parts[1];
  EXPECT_EQ(part.id, started.id);
  EXPECT_EQ(part.run, run);
  EXPECT_EQ(part.job, "controller-v3");
  EXPECT_EQ(part.jobSha256, std::string(64, 'a'));
  EXPECT_EQ(part.imageSha256, std::string(64, 'b'));
  EXPECT_EQ(part.serial, 4200U);
  EXPECT_EQ(part.port, "tcp:bench:4001");
  EXPECT_EQ(part.started, "2026-12-26T08:00:01.250Z");
  EXPECT_EQ(part.ended, "2026-12-26T08:00:09Z");
  EXPECT_EQ(part.operatorName, "mdupont");
  EXPECT_EQ(part.host, "line2-station1");
  EXPECT_EQ(part.end.portDevice, end.portDevice);
  EXPECT_EQ(part.end.portById, end.portById);
  EXPECT_EQ(part.end.board, end.board);
  EXPECT_EQ(part.end.epromType, end.epromType);
  EXPECT_EQ(part.end.result, end.result);
  EXPECT_EQ(part.end.detail, end.detail);
  EXPECT_EQ(part.end.positionUnit, end.positionUnit);
  EXPECT_EQ(part.end.positionAt, end.positionAt);
  EXPECT_EQ(part.end.positionTotal, end.positionTotal);
  EXPECT_EQ(part.end.imageChecksum, end.imageChecksum);
  EXPECT_EQ(part.end.ended, end.ended);
  EXPECT_EQ(part.end.record, end.record);

  // Values are parameters: a quote is a quote.
  const auto quoted = store->BeginRun(ARun("it's'; DROP TABLE parts; --"));
  store->StartPart(APart(quoted, "2026-12-26T08:00:11Z"));
  EXPECT_EQ(store->Parts({.job = "it's'; DROP TABLE parts; --"}).size(), 1U);
}

TEST_P(RecordStoreTest, SerialNumbersFollowEachOtherAndFailedPartsKeepTheirs) {
  auto store = OpenRecordStore(where_);
  const auto run = store->BeginRun(ARun());
  std::vector<std::uint64_t> taken;
  for (int i = 0; i < 4; ++i) {
    const StartedPart part =
        store->StartPart(APart(run, "2026-12-26T08:00:0" + std::to_string(i) + "Z", kFrom1000));
    taken.push_back(part.serial.value_or(0));
    store->EndPart(part.id, AnEnd(i == 1 ? "verify_failed" : "ok"));
  }
  EXPECT_EQ(taken, (std::vector<std::uint64_t>{1000, 1001, 1002, 1003}));
  // A part without a number takes none.
  store->StartPart(APart(run, "2026-12-26T08:00:05Z"));
  store->EndRun(run, "2026-12-26T08:10:00Z", "count");

  // The next run of the job goes on; another job counts for itself, by its step.
  const auto next = store->BeginRun(ARun());
  EXPECT_EQ(store->StartPart(APart(next, "2026-12-26T09:00:00Z", kFrom1000)).serial, 1004U);
  const auto other = store->BeginRun(ARun("sensor-v1"));
  const SerialRequest byTen{.first = 500, .step = 10};
  EXPECT_EQ(store->StartPart(APart(other, "2026-12-26T09:00:01Z", byTen)).serial, 500U);
  EXPECT_EQ(store->StartPart(APart(other, "2026-12-26T09:00:02Z", byTen)).serial, 510U);
  EXPECT_EQ(store->StartPart(APart(next, "2026-12-26T09:00:03Z", kFrom1000)).serial, 1005U);
}

TEST_P(RecordStoreTest, ARaisedFirstStartsThereAndALoweredOneGivesNothingAgain) {
  auto store = OpenRecordStore(where_);
  const auto run = store->BeginRun(ARun());
  store->StartPart(APart(run, "2026-12-26T08:00:00Z", kFrom1000));
  store->StartPart(APart(run, "2026-12-26T08:00:01Z", kFrom1000));
  const SerialRequest from2000{.first = 2000, .step = 1};
  EXPECT_EQ(store->StartPart(APart(run, "2026-12-26T08:00:02Z", from2000)).serial, 2000U);
  EXPECT_EQ(store->StartPart(APart(run, "2026-12-26T08:00:03Z", from2000)).serial, 2001U);
  EXPECT_EQ(store->StartPart(APart(run, "2026-12-26T08:00:04Z", kFrom1000)).serial, 2002U);
}

TEST_P(RecordStoreTest, ANumberTheRecordsCannotHoldIsRefusedAndNothingWritten) {
  auto store = OpenRecordStore(where_);
  const auto run = store->BeginRun(ARun());
  const std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
  const SerialRequest kCases[] = {{.first = largest + 1, .step = 1}, {.first = largest, .step = 1}};
  for (const SerialRequest& request : kCases) {
    SCOPED_TRACE(request.first);
    EXPECT_THROW(store->StartPart(APart(run, "2026-12-26T08:00:00Z", request)), StoreFailure);
  }
  EXPECT_TRUE(store->Parts({}).empty());
  // The counter did not move either.
  EXPECT_EQ(store->StartPart(APart(run, "2026-12-26T08:00:01Z", kFrom1000)).serial, 1000U);
}

TEST_P(RecordStoreTest, RefusesRowsThatAreNotThereOrHaveEnded) {
  auto store = OpenRecordStore(where_);
  const auto run = store->BeginRun(ARun());
  const auto part = store->StartPart(APart(run, "2026-12-26T08:00:00Z")).id;
  store->EndPart(part, AnEnd("ok"));
  const auto ended = store->BeginRun(ARun());
  store->EndRun(ended, "2026-12-26T08:05:00Z", "operator");
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* says;
  };
  const Case kCases[] = {
      {"a part of no run", [&] { store->StartPart(APart(run + 100, "2026-12-26T08:06:00Z")); },
       "no run"},
      {"a part of an ended run", [&] { store->StartPart(APart(ended, "2026-12-26T08:06:00Z")); },
       "has ended"},
      {"no such part", [&] { store->EndPart(part + 100, AnEnd("ok")); }, "no part"},
      {"a part twice", [&] { store->EndPart(part, AnEnd("verify_failed")); }, "already ended"},
      {"no such run", [&] { store->EndRun(run + 100, "2026-12-26T08:06:00Z", "count"); }, "no run"},
      {"a run twice", [&] { store->EndRun(ended, "2026-12-26T08:06:00Z", "count"); },
       "already ended"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "accepted";
    } catch (const StoreFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
    }
  }
  // The first end stands.
  EXPECT_EQ(store->Parts({})[0].end.result, "ok");
}

TEST_P(RecordStoreTest, QueriesFilterAndGiveTheNewestFirst) {
  auto store = OpenRecordStore(where_);
  const auto a = store->BeginRun(ARun("job-a"));
  const auto b = store->BeginRun(ARun("job-b"));
  // Started out of the order of their ids, so that the order is the time's.
  struct Made {
    std::int64_t run;
    const char* started;
    const char* result;  // none: never ended
  };
  const Made kParts[] = {
      {a, "2026-12-26T08:00:03Z", "ok"},             // 1000
      {a, "2026-12-26T08:00:01Z", "verify_failed"},  // 1001
      {b, "2026-12-26T08:00:02Z", "ok"},             // 1000 of job-b
      {a, "2026-12-26T09:00:00Z", nullptr},          // 1002
      {b, "2026-12-26T07:59:59Z", "not_blank"},      // 1001 of job-b
  };
  std::vector<std::int64_t> ids;
  for (const Made& made : kParts) {
    const auto part = store->StartPart(APart(made.run, made.started, kFrom1000));
    ids.push_back(part.id);
    if (made.result) store->EndPart(part.id, AnEnd(made.result));
  }
  struct Case {
    const char* what;
    PartQuery query;
    std::vector<std::size_t> parts;  // indexes into kParts
  };
  const Case kCases[] = {
      {"all", {}, {3, 0, 2, 1, 4}},
      {"one job", {.job = "job-a"}, {3, 0, 1}},
      {"no such job", {.job = "job-c"}, {}},
      {"one serial", {.serial = 1001}, {1, 4}},
      {"a serial of a job", {.job = "job-b", .serial = 1001}, {4}},
      {"since", {.since = "2026-12-26T08:00:02Z"}, {3, 0, 2}},
      {"since a day", {.since = "2026-12-27"}, {}},
      {"failed only, those cut off included", {.failedOnly = true}, {3, 1, 4}},
      {"failed of a job since",
       {.job = "job-a", .since = "2026-12-26T08:00:02Z", .failedOnly = true},
       {3}},
      {"limit", {.limit = 2}, {3, 0}},
      {"limit over failed", {.failedOnly = true, .limit = 1}, {3}},
      {"limit none", {.limit = 0}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int64_t> expected;
    for (const std::size_t index : c.parts) expected.push_back(ids[index]);
    std::vector<std::int64_t> got;
    for (const PartRow& row : store->Parts(c.query)) got.push_back(row.id);
    EXPECT_EQ(got, expected);
  }
}

TEST_P(RecordStoreTest, EachPartHandsTheRowsNewestFirstAndWithoutRecordsWhenAsked) {
  auto store = OpenRecordStore(where_);
  const auto run = store->BeginRun(ARun());
  for (int i = 0; i < 3; ++i) {
    const auto part = store->StartPart(APart(run, "2026-12-26T08:00:0" + std::to_string(i) + "Z"));
    PartEnd end = AnEnd(i == 1 ? "verify_failed" : "ok");
    end.record = R"({"part":)" + std::to_string(i) + "}";
    store->EndPart(part.id, end);
  }
  std::vector<std::string> records;
  store->EachPart({}, [&](const PartRow& part) { records.push_back(part.end.record); });
  EXPECT_EQ(records, (std::vector<std::string>{R"({"part":2})", R"({"part":1})", R"({"part":0})"}));

  // Every other field as with the record.
  const std::vector<PartRow> whole = store->Parts({.failedOnly = true});
  const std::vector<PartRow> bare = store->Parts({.failedOnly = true, .withRecord = false});
  ASSERT_EQ(whole.size(), 1U);
  ASSERT_EQ(bare.size(), 1U);
  EXPECT_EQ(whole[0].end.record, R"({"part":1})");
  EXPECT_EQ(bare[0].end.record, "");
  EXPECT_EQ(bare[0].id, whole[0].id);
  EXPECT_EQ(bare[0].started, whole[0].started);
  EXPECT_EQ(bare[0].end.result, "verify_failed");
  EXPECT_EQ(bare[0].end.ended, whole[0].end.ended);
  EXPECT_EQ(bare[0].end.imageChecksum, whole[0].end.imageChecksum);
}

struct Stop {};

TEST_P(RecordStoreTest, ACallbackThatRaisesMidWayLeavesTheStoreReadyForTheNext) {
  auto store = OpenRecordStore(where_);
  const auto run = store->BeginRun(ARun());
  // More rows than one read of the connection brings.
  constexpr int kParts = 400;
  PartEnd end = AnEnd("ok");
  end.record = std::string(1000, 'r');
  for (int i = 0; i < kParts; ++i) {
    store->EndPart(store->StartPart(APart(run, "2026-12-26T08:00:00Z", kFrom1000)).id, end);
  }
  std::uint64_t nextSerial = 1000 + kParts;
  for (const std::size_t stopAt : {std::size_t{1}, std::size_t{2}, std::size_t{kParts / 2}}) {
    SCOPED_TRACE(stopAt);
    std::size_t seen = 0;
    EXPECT_THROW(store->EachPart({},
                                 [&](const PartRow&) {
                                   if (++seen == stopAt) throw Stop{};
                                 }),
                 Stop);
    // No row after the one that raised.
    EXPECT_EQ(seen, stopAt);
    // The next query reads, the next part writes.
    EXPECT_EQ(store->Parts({.limit = 3}).size(), 3U);
    EXPECT_EQ(store->StartPart(APart(run, "2026-12-26T09:00:00Z", kFrom1000)).serial, nextSerial++);
  }
  EXPECT_EQ(store->Parts({}).size(), std::size_t{kParts + 3});
}

TEST_P(RecordStoreTest, ThreadsSharingAStoreTakeDistinctNumbers) {
  auto store = OpenRecordStore(where_);
  const auto run = store->BeginRun(ARun());
  constexpr int kThreads = 4;
  constexpr int kParts = 25;
  std::vector<std::vector<std::uint64_t>> taken(kThreads);
  std::vector<std::string> failures(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        try {
          for (int i = 0; i < kParts; ++i) {
            const auto part = store->StartPart(APart(run, "2026-12-26T08:00:00Z", kFrom1000));
            taken[t].push_back(part.serial.value_or(0));
            store->EndPart(part.id, AnEnd("ok"));
          }
        } catch (const StoreFailure& failure) {
          failures[t] = failure.what();
        }
      });
    }
  }
  std::set<std::uint64_t> all;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "");
    all.insert(taken[t].begin(), taken[t].end());
  }
  ASSERT_EQ(all.size(), std::size_t{kThreads * kParts});
  EXPECT_EQ(*all.begin(), 1000U);
  EXPECT_EQ(*all.rbegin(), 1000U + kThreads * kParts - 1);
}

// A station of its own in a child process: it opens the database (empty
// when the first comes), takes its numbers, fails every fifth part. Its
// status says whether it could.
int StationProcess(const std::string& where, int station, int parts) {
  try {
    auto store = OpenRecordStore(where);
    const auto run = store->BeginRun(ARun());
    for (int i = 0; i < parts; ++i) {
      const auto part = store->StartPart({.run = run,
                                          .port = "station" + std::to_string(station),
                                          .started = "2026-12-26T08:00:00Z",
                                          .serial = kFrom1000});
      store->EndPart(part.id, AnEnd(i % 5 == 4 ? "verify_failed" : "ok"));
    }
    store->EndRun(run, "2026-12-26T08:10:00Z", "count");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "station %d: %s\n", station, failure.what());
    return 1;
  }
}

TEST_P(RecordStoreTest, ProcessesAtOnceTakeEveryNumberOnce) {
  constexpr int kStations = 4;
  constexpr int kParts = 25;
  std::vector<test::TestProcess> children;
  for (int station = 0; station < kStations; ++station) {
    children.push_back(
        test::TestProcess::Fork([&] { return StationProcess(where_, station, kParts); }));
  }
  for (test::TestProcess& child : children) {
    EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0);
  }
  const auto parts = OpenRecordStore(where_, StoreAccess::kRead)->Parts({});
  std::set<std::uint64_t> serials;
  std::map<std::string, std::vector<std::uint64_t>> byStation;
  for (const PartRow& part : parts) {
    serials.insert(part.serial.value_or(0));
    byStation[part.port].push_back(part.serial.value_or(0));
  }
  ASSERT_EQ(parts.size(), std::size_t{kStations * kParts});
  EXPECT_EQ(serials.size(), parts.size());
  EXPECT_EQ(*serials.begin(), 1000U);
  EXPECT_EQ(*serials.rbegin(), 1000U + kStations * kParts - 1);
  EXPECT_EQ(std::count_if(parts.begin(), parts.end(),
                          [](const PartRow& part) { return part.end.result == "verify_failed"; }),
            kStations * kParts / 5);
  // Each station's own numbers rise (newest first here).
  for (const auto& [station, numbers] : byStation) {
    SCOPED_TRACE(station);
    EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()));
  }
}

std::string NameOf(const ::testing::TestParamInfo<Database>& database) {
  return database.param.name;
}

INSTANTIATE_TEST_SUITE_P(Sqlite, RecordStoreTest, ::testing::Values(Database{"sqlite", &Sqlite}),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(Postgres, RecordStoreTest,
                         ::testing::Values(Database{"postgres", &Postgres}), NameOf);

}  // namespace
}  // namespace zev::station
