// The recorded parts and their counts as zevctl prints them: the counts as
// tables within 80 columns, and the parts one a line, as plain text, JSON
// or CSV. Every text from the database is printed escaped, so no value can
// break its line or reach the terminal as a control.
#pragma once

#include <string>
#include <vector>

#include "station/part_stats.h"
#include "station/record_store.h"

namespace zev::ctl {

// The totals, the failures by result, then a table per board and per hour.
std::string StatsText(const station::PartStats& stats);

// One line a part, within 80 columns: start, job (where the parts are of
// several), serial, port, result and detail.
std::string HistoryText(const std::vector<station::PartRow>& parts);
// One JSON object a line.
std::string HistoryJson(const std::vector<station::PartRow>& parts);
// A header line, then one line a part, quoted as RFC 4180 says.
std::string HistoryCsv(const std::vector<station::PartRow>& parts);

}  // namespace zev::ctl
