/*
 * Checks how the stats and history commands turn their arguments into a query on stored records,
 * and how wrong arguments are refused. Both tests run tables of argument lists through
 * ParseCommandLine, the parser for all of zevctl, so options placed before the command are covered
 * too. Nothing is opened: a database name is only carried along as text.
 */
#include "zevctl/records_command_line.h"

#include <gtest/gtest.h>

#include "zevctl/command_line.h"

namespace zev::ctl {
namespace {

TEST(RecordsCommandLine, TheQueryAsTyped) {
  struct Case {
    std::vector<std::string> args;
    RecordsReport report;
    std::optional<std::string> database;
    station::PartQuery query;
    HistoryFormat format;
  };
  // The limits of the values are here: 18446744073709551615 is 2^64 - 1, the largest serial that
  // fits in 64 bits, and a bare date means midnight UTC. For the time with an offset, 17:30:00.75
  // at +01:00 loses its fraction and one hour, giving 16:30:00Z. An empty --job is accepted as a
  // value.
  const Case kCases[] = {
      {{"stats"}, RecordsReport::kStats, std::nullopt, {}, HistoryFormat::kText},
      {{"stats", "--db", "/srv/r.sqlite", "--job", "controller-v3", "--since", "2026-12-24"},
       RecordsReport::kStats,
       "/srv/r.sqlite",
       {.job = "controller-v3", .since = "2026-12-24T00:00:00Z"},
       HistoryFormat::kText},
      // The store compares times in UTC to the second.
      {{"stats", "--since", "2026-12-24T17:30:00.75+01:00"},
       RecordsReport::kStats,
       std::nullopt,
       {.since = "2026-12-24T16:30:00Z"},
       HistoryFormat::kText},
      {{"stats", "--job", ""},
       RecordsReport::kStats,
       std::nullopt,
       {.job = ""},
       HistoryFormat::kText},
      {{"history"}, RecordsReport::kHistory, std::nullopt, {}, HistoryFormat::kText},
      {{"history", "--serial", "1002", "--failed", "--csv", "--job", "j"},
       RecordsReport::kHistory,
       std::nullopt,
       {.job = "j", .serial = 1002, .failedOnly = true},
       HistoryFormat::kCsv},
      {{"history", "--serial", "18446744073709551615"},
       RecordsReport::kHistory,
       std::nullopt,
       {.serial = 18446744073709551615u},
       HistoryFormat::kText},
      // zevctl's --json, before the command or after it.
      {{"--json", "history"}, RecordsReport::kHistory, std::nullopt, {}, HistoryFormat::kJson},
      {{"history", "--json", "--db", "postgresql://station@db.line/records"},
       RecordsReport::kHistory,
       "postgresql://station@db.line/records",
       {},
       HistoryFormat::kJson},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = ParseCommandLine(c.args);
    // ASSERT guards the dereference below and prints the parser's own message when a valid line is
    // refused.
    ASSERT_TRUE(line.records.has_value()) << line.err;
    EXPECT_FALSE(line.request.has_value());
    const RecordsRequest& r = *line.records;
    EXPECT_EQ(r.report, c.report);
    EXPECT_EQ(r.database, c.database);
    // The query is compared field by field, so a field added to PartQuery needs a line of its own
    // here.
    EXPECT_EQ(r.query.job, c.query.job);
    EXPECT_EQ(r.query.serial, c.query.serial);
    EXPECT_EQ(r.query.since, c.query.since);
    EXPECT_EQ(r.query.failedOnly, c.query.failedOnly);
    // No case sets a limit, so parsing must leave it open.
    EXPECT_EQ(r.query.limit, std::nullopt);
    EXPECT_EQ(r.format, c.format);
  }
}

TEST(RecordsCommandLine, UsageErrorsSayWhy) {
  struct Case {
    std::vector<std::string> args;
    // A fragment of the message, not the whole: some cases give only the option's name or the
    // rejected value.
    const char* says;
  };
  // Values are refused, not adjusted: February 30 does not roll over into March, and 2^64 does not
  // wrap to 0. The commands differ in their options: stats takes --since but neither --json nor
  // --csv, history the reverse. An empty --db is an error, unlike an empty --job.
  const Case kCases[] = {
      {{"stats", "--since", "2026-02-30"},
       "--since: a date YYYY-MM-DD or an RFC 3339 time, not 2026-02-30"},
      {{"stats", "--since", "2026-12-24 10:00:00"}, "not 2026-12-24 10:00:00"},
      {{"stats", "--since", "yesterday"}, "not yesterday"},
      {{"history", "--serial", "12a"}, "--serial: a serial number in decimal, not 12a"},
      {{"history", "--serial", "18446744073709551616"}, "not 18446744073709551616"},
      {{"history", "--serial", "-1"}, "not -1"},
      {{"history", "--json", "--csv"}, "history: --json or --csv, not both"},
      {{"--json", "stats"}, "stats has no --json"},
      {{"stats", "--csv"}, "--csv"},
      {{"history", "--since", "2026-12-24"}, "--since"},
      {{"--log", "bench.log", "history"}, "history keeps no log"},
      {{"stats", "--db", ""}, "--db: the records' file or server"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = ParseCommandLine(c.args);
    // A usage error gives status 2, no records request, and a message that begins with the
    // program's name.
    EXPECT_EQ(line.status, 2);
    EXPECT_FALSE(line.records.has_value());
    EXPECT_TRUE(line.err.starts_with("zevctl: ")) << line.err;
    EXPECT_NE(line.err.find(c.says), std::string::npos) << line.err;
  }
}

}  // namespace
}  // namespace zev::ctl
