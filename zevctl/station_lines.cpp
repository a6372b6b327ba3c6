/*
 * Turns input lines into go or stop answers and prints each part's result as it ends. AwaitGo asks
 * again until a line is an answer.
 */
#include "zevctl/station_lines.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/standard_streams.h"

namespace zev::ctl {

Answer StationLines::AwaitGo(const Tally&) {
  for (;;) {
    const std::optional<std::string> line = input_.Next(signals_);
    // The end of input has its own answer, apart from a typed q.
    if (!line) return Answer::kEndOfInput;
    if (line->empty()) return Answer::kGo;
    if (*line == "q") return Answer::kStop;
    std::fputs("zevctl: an empty line for the next parts, q to stop\n", stderr);
    std::fflush(stderr);
  }
}

void StationLines::PartEnded(const EndedPart& part, const Tally&) {
  const std::string serial = part.serial ? std::to_string(*part.serial) : "-";
  // Held across both streams, so that parts ending on different threads don't mix their lines.
  const std::lock_guard lock(mutex_);
  WriteStandardOutput(part.port + " " + serial + " " + ResultText(part.outcome) + "\n");
  if (!part.outcome.Ok()) {
    const std::string line = FailureLine(part.port, part.outcome) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace zev::ctl
