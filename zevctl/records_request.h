// What zevctl stats and zevctl history ask of the station's records.
#pragma once

#include <optional>
#include <string>

#include "station/record_store.h"

namespace zev::ctl {

enum class RecordsReport { kStats, kHistory };
enum class HistoryFormat { kText, kJson, kCsv };

struct RecordsRequest {
  RecordsReport report = RecordsReport::kStats;
  std::optional<std::string> database{};  // --db as given; none: the default
  station::PartQuery query{};
  HistoryFormat format = HistoryFormat::kText;
};

}  // namespace zev::ctl
