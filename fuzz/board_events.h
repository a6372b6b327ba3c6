// The input of the operations target: a short set-up (which operation, which
// board, which file faults, one file of the input's own), then the events the
// board and the operator supply whenever the program waits: bytes from the
// board, keys, time passing, line faults. The seed maker writes the same form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/time.h"

namespace zev::fuzz {

enum class Operation : std::uint8_t {
  kReadEpr1,
  kReadEpr2,
  kReadMach,
  kBlankEpr1,
  kBlankEpr2,
  kBlankMach,
  kProgramEpr2,
  kProgramMach,
  kEraseMach,
  kConvertJedec,
  kWholeConsole,  // the menu loop from start-up, with every operation wired
};
constexpr int kOperationCount = 11;

struct RunSetup {
  Operation operation = Operation::kReadEpr1;
  bool board131 = false;
  bool protection = false;
  bool diskFull = false;  // writes fail past diskFullAfter bytes
  std::size_t diskFullAfter = 0;
  bool createFails = false;
  // More image files than the picker has room for.
  bool crowded = false;
  // The input's own file: FUZZ.BIN, FUZZ.MAC, FUZZ.JED, or none (3).
  int ownExtension = 3;
  std::string ownFile;
};

RunSetup ReadSetup(FuzzInput& input);
std::string WriteSetup(const RunSetup& setup);

// An event is one byte, kind in the low two bits and a parameter 0..63 above
// them, and what follows it.
enum EventKind : std::uint8_t {
  kLiteral = 0,  // parameter + 1 bytes from the board, which follow
  kFill = 1,     // (parameter + 1) * 16 copies of the byte that follows
  kEcho = 2,     // the board repeats what the host sent (see below)
  kOther = 3,    // a key, time passing or a line fault (see below)
};
constexpr std::size_t kLiteralMax = 64;
constexpr std::size_t kFillUnit = 16;

// Echo parameters: 0..31 repeat the host's last parameter + 1 bytes; these two
// answer with the checksum text of its last 64 (EPROM block) or 72 (MACH
// block) bytes; anything higher repeats the last byte.
constexpr int kEchoSum64 = 32;
constexpr int kEchoSum72 = 33;

// Other parameters: 0..39 a key of kKeys; then these.
constexpr int kKeyByte = 40;      // the byte that follows is a character key
constexpr int kKeyExtended = 41;  // the byte that follows is a scan code
constexpr int kToDeadline = 42;   // time runs to the wait's deadline
constexpr int kFirstStep = 43;    // 43..53: time runs 10 ms * 2^(p - 43)
constexpr int kLastStep = 53;
constexpr int kFailRead57 = 54;
constexpr int kFailRead69 = 55;
constexpr int kFailWrite24 = 56;
constexpr Micros kStepUnit = 10 * kMicrosPerMilli;

constexpr std::array<std::string_view, 40> kKeys = {{
    "\r",       "\x1B",     "\b",       " ",        "F",        "f",        "O",        "N",
    "o",        "Q",        "1",        "2",        "3",        "4",        "5",        "6",
    "7",        "8",        "E",        "P",        "M",        "L",        "V",        "R",
    "C",        "A",        "z",        ",",        ".",        "/",        {"\0H", 2}, {"\0P", 2},
    {"\0K", 2}, {"\0M", 2}, {"\0;", 2}, {"\0D", 2}, {"\0G", 2}, {"\0O", 2}, {"\0", 1},  "\x7F",
}};

constexpr std::uint8_t Event(EventKind kind, int parameter) {
  return static_cast<std::uint8_t>(parameter << 2 | kind);
}

// Writes events in the order the program consumes them.
class EventWriter {
 public:
  // Bytes from the board, runs of one value as fills.
  void Board(std::string_view bytes);
  void Key(std::string_view key);
  void ToDeadline() { out_ += static_cast<char>(Event(kOther, kToDeadline)); }
  // Time passing, in the steps the events have (rounded down).
  void Advance(Micros elapsed);
  const std::string& Text() const { return out_; }

 private:
  std::string out_;
};

}  // namespace zev::fuzz
