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
      return "data beyond the end of the EPROM";
    case FormatFault::kOverlap:
      return "data for an address an earlier record gave";
    case FormatFault::kBadCount:
      return "the record count does not match";
    case FormatFault::kAfterEnd:
      return "a record after the end record";
    case FormatFault::kMissingEnd:
      return "no end record";
  }
  return "unknown fault";
}

std::string Describe(const FormatError& error) {
  return "line " + std::to_string(error.line) + ": " + std::string(FaultName(error.fault));
}

}  // namespace zev
