// zevctl: every board operation from the command line, for scripts, build
// servers and production benches. See --help.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "zevctl/command_line.h"
#include "zevctl/job_check_command.h"
#include "zevctl/job_run.h"
#include "zevctl/ports.h"
#include "zevctl/records_commands.h"
#include "zevctl/run.h"

// Parses the arguments, prints what the parser had to say, then runs the first command that is set
// and returns its exit status. The streams are prepared before anything is written to them.
int main(int argc, char** argv) {
  zev::PrepareStandardStreams();
  const zev::ctl::CommandLine line =
      zev::ctl::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  std::fputs(line.out.c_str(), stdout);
  std::fputs(line.err.c_str(), stderr);
  try {
    if (line.jobCheck) return zev::ctl::RunJobCheck(*line.jobCheck);
    if (line.jobRun) return zev::ctl::RunJob(*line.jobRun);
    if (line.ports) return zev::ctl::RunPorts(*line.ports);
    if (line.records) return zev::ctl::RunRecords(*line.records);
    // With no command set, the parser's own status ends the program, after its text has been
    // printed above.
    if (!line.request) return line.status;
    return zev::ctl::Run(*line.request);
  } catch (const std::exception& failure) {
    // The 4 is the number of ExitStatus::kLink.
    std::fprintf(stderr, "zevctl: %s\n", failure.what());
    return 4;
  }
}
