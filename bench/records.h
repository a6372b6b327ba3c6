// What the station's records cost a part: its row and serial number taken,
// then its end written, on an SQLite file and on a PostgreSQL server on
// loopback that the benchmark starts.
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

}  // namespace zev::bench
