// The checks a JEDEC file is put to before it is converted for a MACH130 or
// MACH131: its frame and checksums, its fuse count and device, and whether
// its fuse lines stand where the conversion, which takes them by position,
// expects them. Each check says what the file says and what was computed
// or expected.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/board_model.h"

namespace zev {

constexpr int kMachFuseCount = 15552;
// What a check says of a value the file does not give.
constexpr std::string_view kJedecNotGiven = "not given";

enum class JedecCheckKind {
  kFrame,                 // an STX, then an ETX
  kTransmissionChecksum,  // the sum of the bytes from STX to ETX; "0000" is none given
  kFuseChecksum,          // C: the fuse array, then the E bits, as 8-bit words
  kFuseCount,             // QF against the MACH's fuses; none given is none to compare
  kDevice,                // the design header's first word against the board's model
  kFuseLines,             // every fuse state the conversion takes, against the file's fuses
};

std::string_view JedecCheckName(JedecCheckKind kind);

struct JedecCheck {
  JedecCheckKind kind;
  std::string fileSays = {};
  std::string computed = {};
  bool passed = false;

  std::string_view Name() const { return JedecCheckName(kind); }
};

// Every check, in the order of the kinds above. Without a model the device
// is not compared: that check passes with nothing computed.
std::vector<JedecCheck> CheckJedec(std::string_view text, std::optional<BoardModel> model);
bool AllChecksPassed(const std::vector<JedecCheck>& checks);

// A value as a check's line shows it: longer ones are cut, so that the line
// fits 80 columns.
std::string ClippedJedecValue(const std::string& value);

// "fuse checksum: FAILED, file says 1234, computed 5678": "computed" for
// sums, "expected" for what the device needs; within 80 columns.
std::string JedecCheckLine(const JedecCheck& check);

}  // namespace zev
