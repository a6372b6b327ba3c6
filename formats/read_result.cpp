/*
 * Puts read faults into words for the user and finds the file address at which an EPROM's window
 * should start. Describe builds on FaultName, while FittingBase stands apart and works only on an
 * address span.
 */
#include "formats/read_result.h"

namespace zev {

std::string_view FaultName(FormatFault fault) {
  switch (fault) {
    case FormatFault::kBadCharacter:
      return "a character that has no place in a record";
    case FormatFault::kTruncated:
      return "the record is shorter than its length says";
    case FormatFault::kTooLong:
      return "the record is longer than its length says";
    case FormatFault::kBadChecksum:
      return "wrong checksum";
    case FormatFault::kUnknownType:
      return "unknown record type";
    case FormatFault::kBadLength:
      return "a length the record type does not allow";
    case FormatFault::kBeyondEprom:
      return "data outside the EPROM";
    case FormatFault::kOverlap:
      return "data for an address an earlier record gave";
    case FormatFault::kBadCount:
      return "the record count does not match";
    case FormatFault::kAfterEnd:
      return "a record after the end record";
    case FormatFault::kMissingEnd:
      return "no end-of-file record (:00000001FF): the file is cut short";
  }
  return "unknown fault";
}

std::string Describe(const FormatError& error) {
  if (error.fault == FormatFault::kMissingEnd) return std::string(FaultName(error.fault));
  return "line " + std::to_string(error.line) + ": " + std::string(FaultName(error.fault));
}

std::optional<std::uint64_t> FittingBase(AddressSpan span, std::size_t size) {
  constexpr std::uint64_t kSmallestEprom = 8192;
  for (std::uint64_t block = kSmallestEprom; block <= size; block *= 2) {
    // Equal quotients mean both ends share one aligned block. 0x2100 to 0x2FFF both give 1 for
    // 8192, so the base is 0x2000.
    if (span.first / block == span.last / block) return span.first - span.first % block;
  }
  // Reached when the data straddle a boundary at every block size: 0x1F00 to 0x20FF with size 8192
  // gives 0x1F00. Both ends are inclusive, hence less than, not less or equal.
  if (span.last - span.first < size) return span.first;
  return std::nullopt;
}

}  // namespace zev
