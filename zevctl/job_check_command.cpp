/*
 * Checks a job file once and prints from that result alone: an empty list of faults selects the
 * summary, any fault the error lines and the failing status.
 */
#include "zevctl/job_check_command.h"

#include <cstdio>

#include "station/job_check.h"

namespace zev::ctl {

namespace {
constexpr int kFileErrorStatus = 3;
}

int RunJobCheck(const std::string& jobFile) {
  const station::CheckedJob checked = station::CheckJobFile(jobFile);
  if (checked.faults.empty()) {
    std::fputs(station::JobSummary(checked).c_str(), stdout);
    return 0;
  }
  for (const station::JobFault& fault : checked.faults) {
    std::fprintf(stderr, "%s\n", station::Describe(fault, jobFile).c_str());
  }
  return kFileErrorStatus;
}

}  // namespace zev::ctl
