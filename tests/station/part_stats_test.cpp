#include "station/part_stats.h"

#include <gtest/gtest.h>

namespace zev::station {
namespace {

PartRow Part(const std::string& port, const std::string& started, const std::string& result,
             bool ended = true) {
  PartRow row;
  row.port = port;
  row.started = started;
  row.end.result = result;
  if (ended) row.ended = started;
  return row;
}

TEST(CountParts, GoodFailedAndInProgressByBoardAndHour) {
  const std::vector<PartRow> parts = {
      Part("/dev/ttyUSB0", "2026-12-24T16:05:00Z", "ok"),
      Part("/dev/ttyUSB1", "2026-12-24T16:59:59Z", "verification_mismatch"),
      Part("/dev/ttyUSB0", "2026-12-24T17:00:00Z", "ok"),
      // 17:30 in UTC.
      Part("/dev/ttyUSB1", "2026-12-24T18:30:00+01:00", "not_blank"),
      Part("/dev/ttyUSB1", "2026-12-24T17:45:00Z", "verification_mismatch"),
      // A run cut off: no end, whether the store marks the result or not.
      Part("/dev/ttyUSB0", "2026-12-24T17:50:00Z", "in_progress", false),
      Part("/dev/ttyUSB1", "2026-12-24T17:55:00Z", "", false),
      // A start no clock wrote still counts, in an hour of its own.
      Part("/dev/ttyUSB0", "yesterday", "ok"),
  };
  const PartStats stats = CountParts(parts);

  EXPECT_EQ(stats.total, (PartCounts{3, 3, 2}));
  EXPECT_EQ(stats.total.Parts(), 8u);
  EXPECT_EQ(stats.total.Yield(), 50.0);
  EXPECT_EQ(stats.failedByResult,
            (std::map<std::string, std::uint64_t>{{"not_blank", 1}, {"verification_mismatch", 2}}));
  EXPECT_EQ(stats.byBoard, (std::map<std::string, PartCounts>{
                               {"/dev/ttyUSB0", {3, 0, 1}},
                               {"/dev/ttyUSB1", {0, 3, 1}},
                           }));
  EXPECT_EQ(stats.byHour, (std::map<std::string, PartCounts>{
                              {"", {1, 0, 0}},
                              {"2026-12-24T16:00:00Z", {1, 1, 0}},
                              {"2026-12-24T17:00:00Z", {1, 2, 2}},
                          }));
}

TEST(CountParts, NoPartsNoRows) {
  const PartStats stats = CountParts({});
  EXPECT_EQ(stats.total, PartCounts{});
  EXPECT_TRUE(stats.failedByResult.empty());
  EXPECT_TRUE(stats.byBoard.empty());
  EXPECT_TRUE(stats.byHour.empty());
}

TEST(PartCounts, YieldOfTheEndedPartsOnly) {
  struct Case {
    PartCounts counts;
    std::optional<double> yield;
  };
  const Case kCases[] = {
      {{0, 0, 0}, std::nullopt}, {{0, 0, 5}, std::nullopt}, {{3, 1, 0}, 75.0},
      {{3, 1, 7}, 75.0},         {{0, 4, 1}, 0.0},          {{2, 0, 9}, 100.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.counts.good << " good, " << c.counts.failed << " failed, "
                                    << c.counts.inProgress << " in progress");
    EXPECT_EQ(c.counts.Yield(), c.yield);
  }
  EXPECT_NEAR(*PartCounts({1, 2, 0}).Yield(), 100.0 / 3, 1e-9);
}

}  // namespace
}  // namespace zev::station
