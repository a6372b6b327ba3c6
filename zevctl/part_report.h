// The recorded parts and their counts as zevctl prints them: the counts as
// tables within 80 columns, and the parts one a line as they come, as plain
// text, JSON or CSV. Every text from the database is printed escaped, so no
// value can break its line or reach the terminal as a control.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "station/part_stats.h"
#include "station/record_store.h"
#include "zevctl/records_request.h"

namespace zev::ctl {

// The totals, the failures by result, then a table per board and per hour.
std::string StatsText(const station::PartStats& stats);

// How many parts are printed at a time: the text of no more is ever held.
constexpr std::size_t kHistoryChunk = 256;

// The parts, newest first as the store gives them, printed as they come.
// Plain text is one line a part within 80 columns: start, job (with
// `withJob`), serial, port, result and detail, aligned over the parts so far;
// JSON one object a line; CSV a header line, then one line a part, quoted as
// RFC 4180 says.
class HistoryPrinter {
 public:
  // Raises what `write` raises.
  using Write = std::function<void(std::string_view)>;

  HistoryPrinter(HistoryFormat format, bool withJob, Write write);
  // Written once kHistoryChunk parts are waiting.
  void Add(const station::PartRow& part);
  // The parts still waiting written, and the CSV header when no part came.
  void Finish();

 private:
  using Cells = std::vector<std::string>;
  void Flush();

  HistoryFormat format_;
  std::vector<std::size_t> columns_;  // the plain text's widths so far
  bool withJob_;
  Write write_;
  std::vector<Cells> rows_{};  // plain text waits for its widths
  std::string text_{};
  std::size_t pending_ = 0;
};

}  // namespace zev::ctl
