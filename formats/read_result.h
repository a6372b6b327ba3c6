// What the Intel HEX and S-record readers give back: the EPROM's bytes, or
// the first fault of the file with its line, so that nothing is programmed
// from a file that has one.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace zev {

enum class FormatFault {
  kBadCharacter,  // not the record mark, a type digit or a hex digit
  kTruncated,     // fewer digits than the record's length field asks for
  kTooLong,       // more digits than the record's length field asks for
  kBadChecksum,
  kUnknownType,
  kBadLength,    // a length the record's type does not allow
  kBeyondEprom,  // a data byte at or past the EPROM's size
  kOverlap,      // a data byte for an address an earlier record gave
  kBadCount,     // an S5 or S6 count that is not the number of data records
  kAfterEnd,     // a record after the end record
  kMissingEnd,
};

std::string_view FaultName(FormatFault fault);

struct FormatError {
  // Lines count from 1; a missing end record is reported one past the last line.
  int line = 0;
  FormatFault fault = FormatFault::kBadCharacter;

  friend bool operator==(const FormatError&, const FormatError&) = default;
};

// "line 12: wrong checksum".
std::string Describe(const FormatError& error);

struct EpromImage {
  // Exactly the EPROM's size; addresses no record gives are 0xFF, the erased state.
  std::string bytes;
  // The text of an S-record file's S0 record; empty for Intel HEX.
  std::string header;
};

using ReadResult = std::variant<EpromImage, FormatError>;

}  // namespace zev
