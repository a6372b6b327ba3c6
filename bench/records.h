// What the station's records cost a part: its row and serial number taken,
// then its end written, on an SQLite file and on a PostgreSQL server on
// loopback that the benchmark starts; and the memory the reports on them take.
#pragma once

#include <string>

namespace zev::bench {

struct RecordsCost {
  std::string failure{};  // empty when the figure holds
  double secondsPerPart = 0;
  int parts = 0;
  int runs = 0;
};

RecordsCost SqliteCostPerPart();
RecordsCost PostgresCostPerPart();

// The peak resident size of zevctl's reports over an SQLite file of `parts`
// parts, each with a record of a kilobyte.
struct ReportMemory {
  std::string failure{};  // empty when the figures hold
  int parts = 0;
  double statsBytes = 0;    // zevctl stats
  double historyBytes = 0;  // zevctl history --json >/dev/null
};

ReportMemory SqliteReportMemory(int parts);

}  // namespace zev::bench
