/*
 * Classes each row once as in progress, good or failed, and adds that class to the total, to the
 * row's port and to the hour it started in. CountParts only loops over Add, so rows fed singly
 * give the same numbers as a list.
 */
#include "station/part_stats.h"

#include "formats/utc_time.h"

namespace zev::station {

namespace {

constexpr long long kSecondsPerHour = 3600;

std::string HourOf(const std::string& started) {
  const std::optional<long long> seconds = ParseRfc3339(started);
  if (!seconds) return {};
  // Floor, so that a start before the epoch falls in its own hour too.
  long long hour = *seconds / kSecondsPerHour;
  // Division truncates toward zero: a start at -1 gives hour 0 with remainder -1, so it is moved
  // to hour -1, 1969-12-31T23:00:00Z.
  if (*seconds % kSecondsPerHour < 0) --hour;
  return Rfc3339(hour * kSecondsPerHour);
}

}  // namespace

bool InProgress(const PartRow& part) {
  // Both marks count, whichever a store keeps.
  return !part.ended || part.end.result == kPartInProgress;
}

std::optional<double> PartCounts::Yield() const {
  const std::uint64_t ended = good + failed;
  if (ended == 0) return std::nullopt;
  return 100.0 * static_cast<double>(good) / static_cast<double>(ended);
}

void PartStats::Add(const PartRow& part) {
  const bool inProgress = InProgress(part);
  const auto count = [&](PartCounts& counts) {
    if (inProgress) {
      ++counts.inProgress;
    } else if (part.end.result == "ok") {
      ++counts.good;
    } else {
      ++counts.failed;
    }
  };
  count(total);
  count(byBoard[part.port]);
  count(byHour[HourOf(part.started)]);
  // Same test as in count, so these values sum to total.failed.
  if (!inProgress && part.end.result != "ok") ++failedByResult[part.end.result];
}

PartStats CountParts(const std::vector<PartRow>& parts) {
  PartStats stats;
  for (const PartRow& part : parts) stats.Add(part);
  return stats;
}

}  // namespace zev::station
