/*
 * Formats the differences a verification found as lines of text and writes them to the output file
 * in one piece, recasting the file's own failure as a refusal.
 */
#include "zevctl/differences.h"

#include "device/hex_text.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

std::string DifferenceLines(const std::vector<engine::Difference>& differences, int valueDigits) {
  std::string lines;
  for (const engine::Difference& difference : differences) {
    const auto digits = static_cast<std::size_t>(valueDigits);
    // For an EPROM, address 1A expected FF and read 7F gives "001A FF 7F": the address gets four
    // digits, the values `valueDigits`.
    lines += HexText(difference.address, 4) + " " + HexText(difference.expected, digits) + " " +
             HexText(difference.read, digits) + "\n";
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
