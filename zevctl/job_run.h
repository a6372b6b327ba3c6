// zevctl job run: a production station on the job's terms. The job is
// checked and the records' database opened before any board is touched;
// then round after round, once the operator says go, every board programs
// a part at once, each part's row (and its serial number) taken before its
// board is sent anything and ended before the operator sees its result.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/time.h"

namespace zev::ctl {

struct JobRunRequest {
  std::string jobFile{};
  std::vector<std::string> ports{};
  std::optional<std::string> database{};  // --db; the default store when absent
  std::optional<std::string> operatorName{};
  std::optional<std::string> log{};
  std::optional<std::string> trace{};
  Micros timeout = 5 * kMicrosPerSecond;
  bool quiet = false;
};

// The exit status: 0 when the station stopped at the count, on the
// operator's word or at the end of the input; the highest status of the
// board whose failures in a row stopped it; 3 for a job or database fault;
// 128 + the signal that stopped it.
int RunJob(const JobRunRequest& request);

}  // namespace zev::ctl
