#include "zevctl/differences.h"

#include <cstdio>

#include "zevctl/outcome.h"

namespace zev::ctl {

std::string DifferenceLines(const std::vector<engine::Difference>& differences, int valueDigits) {
  std::string lines;
  for (const engine::Difference& difference : differences) {
    char line[32];
    std::snprintf(line, sizeof line, "%04zX %0*X %0*X\n", difference.address, valueDigits,
                  difference.expected, valueDigits, difference.read);
    lines += line;
  }
  return lines;
}

void WriteDifferences(OutputFile& file, const std::vector<engine::Difference>& differences,
                      int valueDigits) {
  try {
    file.Write(DifferenceLines(differences, valueDigits));
    file.Commit();
  } catch (const RuntimeFailure& failure) {
    throw Refused{{ExitStatus::kFile, "file_error", "differences", failure.what()}};
  }
}

}  // namespace zev::ctl
