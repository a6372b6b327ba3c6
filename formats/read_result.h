// What the Intel HEX and S-record readers give back: the EPROM's bytes, or
// the first fault of the file with its line, so that nothing is programmed
// from a file that has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
  kBeyondEprom,  // a data byte outside the EPROM's window of addresses
  kOverlap,      // a data byte for an address an earlier record gave
  kBadCount,     // an S5 or S6 count that is not the number of data records
  kAfterEnd,     // a record after the end record
  kMissingEnd,   // an Intel HEX file without its end-of-file record
};

std::string_view FaultName(FormatFault fault);

// The lowest and the highest address the data records of a file give.
struct AddressSpan {
  std::uint64_t first = 0;
  std::uint64_t last = 0;

  friend bool operator==(const AddressSpan&, const AddressSpan&) = default;
};

struct FormatError {
  // Lines count from 1; a missing end record is reported one past the last line.
  int line = 0;
  FormatFault fault = FormatFault::kBadCharacter;
  // For kBeyondEprom: where the file's data lie, as far as it could be read.
  std::optional<AddressSpan> data = std::nullopt;

  friend bool operator==(const FormatError&, const FormatError&) = default;
};

// "line 12: wrong checksum"; a missing end-of-file record has no line.
std::string Describe(const FormatError& error);

struct EpromImage {
  // Exactly the EPROM's size; addresses no record gives are 0xFF, the erased state.
  std::string bytes;
  // The text of an S-record file's S0 record; empty for Intel HEX.
  std::string header;
  // Where the data records lie in the file's addresses; none for a file without data.
  std::optional<AddressSpan> data = std::nullopt;
  // An S-record file that ends with neither an end record nor a count: it
  // may have been cut short.
  bool endMissing = false;
};

using ReadResult = std::variant<EpromImage, FormatError>;

// The file address that puts the whole span into an EPROM of `size` bytes:
// the start of the smallest aligned block of 8 KiB, 16 KiB ... `size` that
// holds it, as address decoding maps an EPROM; else the span's first
// address; none when the span is larger than `size`.
std::optional<std::uint64_t> FittingBase(AddressSpan span, std::size_t size);

}  // namespace zev
