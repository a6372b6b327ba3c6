// The checks a JEDEC file is put to before it is converted for a MACH130 or
// MACH131: its frame and checksums, its fuse count and device, and whether
// its fuse lines stand where the conversion, which takes them by position,
// expects them. Each check says what the file says and what was computed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zev {

constexpr int kMachFuseCount = 15552;
// What a check says of a value the file does not give.
constexpr std::string_view kJedecNotGiven = "not given";

enum class JedecCheckKind {
  kFrame,                 // an STX, then an ETX
  kTransmissionChecksum,  // the sum of the bytes from STX to ETX; "0000" is none given
  kFuseChecksum,          // C: the fuse array, then the E bits, as 8-bit words
  kFuseCount,             // QF against the MACH's fuses
  kDevice,                // the name after STX against the board's model
  kFuseLines,             // one L field a text line, in order, of the device's lengths
};

std::string_view JedecCheckName(JedecCheckKind kind);

struct JedecCheck {
  JedecCheckKind kind;
  std::string fileSays = {};
  std::string computed = {};
  bool passed = false;

  std::string_view Name() const { return JedecCheckName(kind); }
};

// Every check, in the order of the kinds above.
std::vector<JedecCheck> CheckJedec(std::string_view text, bool board131);
bool AllChecksPassed(const std::vector<JedecCheck>& checks);

}  // namespace zev
