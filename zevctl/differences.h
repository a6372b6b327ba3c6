// The differences a verification found, for --diff: one line each,
// "ADDRESS EXPECTED READ" in hexadecimal, in address order.
#pragma once

#include <string>
#include <vector>

#include "engine/result.h"
#include "platform/file_store.h"

namespace zev::ctl {

// `valueDigits`: 2 for an EPROM's bytes, 1 for the MACH's cells.
std::string DifferenceLines(const std::vector<engine::Difference>& differences, int valueDigits);

// The lines to the file, committed: empty when nothing differs. Raises
// Refused (a file error) when it cannot be written.
void WriteDifferences(OutputFile& file, const std::vector<engine::Difference>& differences,
                      int valueDigits);

}  // namespace zev::ctl
