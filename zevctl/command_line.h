// zevctl's command line, read with CLI11: the request, or what to print and
// the exit status when there is nothing to run (help, version, a usage error).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zevctl/job_run.h"
#include "zevctl/ports.h"
#include "zevctl/records_request.h"
#include "zevctl/request.h"

namespace zev::ctl {

constexpr const char* kVersion = "zevctl " ZEV_VERSION;

struct CommandLine {
  std::optional<Request> request;
  std::optional<PortsRequest> ports;      // zevctl ports
  std::optional<std::string> jobCheck;    // zevctl job check: the job file
  std::optional<JobRunRequest> jobRun;    // zevctl job run
  std::optional<RecordsRequest> records;  // zevctl stats, zevctl history
  int status = 0;
  std::string out;  // for standard output: help, version
  std::string err;  // for standard error: the usage error
};

// `args` without the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace zev::ctl
