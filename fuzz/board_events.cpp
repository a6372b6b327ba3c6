/*
 * Codes a run's set-up and its events as the bytes of a fuzz input, and reads the set-up back.
 * ReadSetup and WriteSetup must keep the same field order. EventWriter appends to one string, so
 * its calls must come in the order the events are to happen.
 */
#include "fuzz/board_events.h"

namespace zev::fuzz {

namespace {

// A disk that fills up somewhere inside an image file.
constexpr std::size_t kDiskFullStep = 97;

}  // namespace

RunSetup ReadSetup(FuzzInput& input) {
  RunSetup setup;
  setup.operation = static_cast<Operation>(input.Byte() % kOperationCount);
  const std::uint8_t flags = input.Byte();
  setup.board131 = (flags & 1) != 0;
  setup.protection = (flags & 2) != 0;
  setup.diskFull = (flags & 4) != 0;
  setup.createFails = (flags & 8) != 0;
  setup.ownExtension = flags >> 4 & 3;
  setup.crowded = (flags & 64) != 0;
  // 0 to 255 steps of 97 bytes, so 24735 at most; WriteSetup rounds down to a whole step, 100
  // coming back as 97.
  setup.diskFullAfter = input.Byte() * kDiskFullStep;
  setup.ownFile = input.Bytes(input.Word());
  return setup;
}

std::string WriteSetup(const RunSetup& setup) {
  std::string out;
  out += static_cast<char>(setup.operation);
  out += static_cast<char>((setup.board131 ? 1 : 0) | (setup.protection ? 2 : 0) |
                           (setup.diskFull ? 4 : 0) | (setup.createFails ? 8 : 0) |
                           setup.ownExtension << 4 | (setup.crowded ? 64 : 0));
  out += static_cast<char>(setup.diskFullAfter / kDiskFullStep);
  const std::size_t length = setup.ownFile.size() & 0xFFFF;
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(length & 0xFF);
  out += setup.ownFile.substr(0, length);
  return out;
}

void EventWriter::Board(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t run = 1;
    while (run < bytes.size() && bytes[run] == bytes[0]) ++run;
    // A run of 40 becomes a fill of 2 units, 32 bytes, and the 8 left over start a literal.
    if (run >= kFillUnit) {
      const std::size_t units = std::min<std::size_t>(run / kFillUnit, 64);
      out_ += static_cast<char>(Event(kFill, static_cast<int>(units - 1)));
      out_ += bytes[0];
      bytes.remove_prefix(units * kFillUnit);
      continue;
    }
    // A literal up to the next long run.
    std::size_t length = 0;
    while (length < bytes.size() && length < kLiteralMax) {
      std::size_t same = 1;
      while (length + same < bytes.size() && bytes[length + same] == bytes[length]) ++same;
      if (same >= kFillUnit) break;
      length += std::min(same, kLiteralMax - length);
    }
    // The run at the front is under 16 bytes here, so length is at least 1 and the parameter never
    // negative.
    out_ += static_cast<char>(Event(kLiteral, static_cast<int>(length - 1)));
    out_ += bytes.substr(0, length);
    bytes.remove_prefix(length);
  }
}

// The index in kKeys is the event's parameter, so reordering that table changes what written
// inputs mean. A key that fits no form writes nothing.
void EventWriter::Key(std::string_view key) {
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    if (kKeys[k] == key) {
      out_ += static_cast<char>(Event(kOther, static_cast<int>(k)));
      return;
    }
  }
  if (key.size() == 2 && key[0] == '\0') {
    out_ += static_cast<char>(Event(kOther, kKeyExtended));
    out_ += key[1];
  } else if (key.size() == 1) {
    out_ += static_cast<char>(Event(kOther, kKeyByte));
    out_ += key[0];
  }
}

// Longest steps first: 75 ms becomes 40, 20 and 10, and the last 5 are dropped.
void EventWriter::Advance(Micros elapsed) {
  for (int step = kLastStep; step >= kFirstStep; --step) {
    const Micros length = kStepUnit << (step - kFirstStep);
    while (elapsed >= length) {
      out_ += static_cast<char>(Event(kOther, step));
      elapsed -= length;
    }
  }
}

}  // namespace zev::fuzz
