// The counts of parts, fed one at a time, as `zevctl stats` shows them: good,
// failed by result, the yield, per board and per hour of the start.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "station/record_store.h"

namespace zev::station {

// A part is good when its result is "ok", in progress while it has no end
// (its run still going, or cut off before the part ended), failed otherwise.
struct PartCounts {
  std::uint64_t good = 0;
  std::uint64_t failed = 0;
  std::uint64_t inProgress = 0;

  std::uint64_t Parts() const { return good + failed + inProgress; }
  // Good parts among those that ended, in percent: a part in progress is no
  // failure yet. None while no part has ended.
  std::optional<double> Yield() const;
  bool operator==(const PartCounts&) const = default;
};

struct PartStats {
  PartCounts total{};
  std::map<std::string, std::uint64_t> failedByResult{};
  std::map<std::string, PartCounts> byBoard{};  // the port as given
  // The hour's start, RFC 3339 in UTC ("2026-12-24T16:00:00Z"); "" gathers
  // the parts whose start cannot be read.
  std::map<std::string, PartCounts> byHour{};

  // The part counted: its record is not looked at.
  void Add(const PartRow& part);
};

// No end, or marked so: its run still going, or cut off before it ended.
bool InProgress(const PartRow& part);

// The counts of a whole list.
PartStats CountParts(const std::vector<PartRow>& parts);

}  // namespace zev::station
