/*
 * Turns Intel HEX or S-record text into bytes keyed by EPROM address, and compares a reader's
 * result with them. Both models split the text into lines and check a record's characters, length
 * and checksum before they use its contents, and the first fault ends the reading. A byte outside
 * the EPROM is the exception: reading goes on, but its line is kept in outsideLine and takes the
 * place of any later fault. Blank lines are skipped but still counted, so line numbers are those
 * of the text.
 */
#include "fuzz/record_model.h"

namespace zev::fuzz {

namespace {

using F = FormatFault;

// The lines of the text as (number, text without LF and one CR before it).
// One 0x1A as the last character but blanks and line ends is dropped first.
std::vector<std::pair<int, std::string>> SplitLines(std::string_view text) {
  // Blanks and line ends behind a dropped 0x1A go with it: "A\n\x1A\r\n" becomes "A\n". An earlier
  // 0x1A stays in the text.
  for (std::size_t at = text.size(); at-- > 0;) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '\x1A') text = text.substr(0, at);
    break;
  }
  std::vector<std::pair<int, std::string>> lines;
  std::string current;
  // True while characters stand after the last LF: "a\nb" gives two lines, "a\n" only one. It also
  // means that current is not empty when its last character is looked at below.
  bool open = false;
  for (const char c : text) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.emplace_back(static_cast<int>(lines.size()) + 1, current);
      current.clear();
      open = false;
    } else {
      current += c;
      open = true;
    }
  }
  if (open) {
    if (current.back() == '\r') current.pop_back();
    lines.emplace_back(static_cast<int>(lines.size()) + 1, current);
  }
  return lines;
}

// Nibbles of the digits, or nothing when one character is no hex digit.
std::optional<std::vector<int>> Nibbles(std::string_view digits) {
  constexpr std::string_view kUpper = "0123456789ABCDEF";
  constexpr std::string_view kLower = "0123456789abcdef";
  std::vector<int> nibbles;
  for (const char c : digits) {
    std::size_t at = kUpper.find(c);
    if (at == std::string_view::npos) at = kLower.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    nibbles.push_back(static_cast<int>(at));
  }
  return nibbles;
}

int ByteAt(const std::vector<int>& nibbles, std::size_t k) {
  return nibbles[2 * k] * 16 + nibbles[2 * k + 1];
}

// An empty line counts as blank, so the models can read line[0] once this has returned false.
bool Blank(const std::string& line) {
  for (const char c : line) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

ModelRead Fault(const ModelRead& so, int line, F fault) {
  ModelRead read;
  read.error =
      so.outsideLine != 0 ? FormatError{so.outsideLine, F::kBeyondEprom} : FormatError{line, fault};
  return read;
}

// Places one data byte; a fault where the EPROM has no such byte or it is
// taken. After a byte outside, nothing more is placed.
std::optional<F> Place(ModelRead& read, std::uint64_t address, int value, std::size_t size) {
  if (read.outsideLine != 0) return std::nullopt;
  if (address >= size) return F::kBeyondEprom;
  if (read.data.count(address) != 0) return F::kOverlap;
  read.data[address] = static_cast<std::uint8_t>(value);
  return std::nullopt;
}

}  // namespace

ModelRead ModelIntelHex(std::string_view text, std::size_t epromSize) {
  ModelRead read;
  const auto lines = SplitLines(text);
  std::uint64_t base = 0;
  bool ended = false;
  for (const auto& [number, line] : lines) {
    if (Blank(line)) continue;
    if (ended) return Fault(read, number, F::kAfterEnd);
    if (line[0] != ':') return Fault(read, number, F::kBadCharacter);
    const auto nibbles = Nibbles(std::string_view(line).substr(1));
    if (!nibbles) return Fault(read, number, F::kBadCharacter);
    if (nibbles->size() < 2) return Fault(read, number, F::kTruncated);
    const int length = ByteAt(*nibbles, 0);
    // Length, address (2), type, data, checksum.
    const std::size_t total = 2 * (static_cast<std::size_t>(length) + 5);
    if (nibbles->size() < total) return Fault(read, number, F::kTruncated);
    if (nibbles->size() > total) return Fault(read, number, F::kTooLong);
    // The checksum byte is in the sum, so a good record adds up to a multiple of 256: 00 00 00 01
    // FF gives 256.
    int sum = 0;
    for (std::size_t k = 0; k < total / 2; ++k) sum += ByteAt(*nibbles, k);
    if (sum % 256 != 0) return Fault(read, number, F::kBadChecksum);
    const int type = ByteAt(*nibbles, 3);
    const std::uint64_t offset = ByteAt(*nibbles, 1) * 256 + ByteAt(*nibbles, 2);
    if (type == 0) {
      for (int k = 0; k < length; ++k) {
        // Once a byte is outside, Place passes over the rest, so outsideLine keeps the first such
        // line and no later overlap is reported.
        if (auto f = Place(read, base + offset + k, ByteAt(*nibbles, 4 + k), epromSize)) {
          if (*f != F::kBeyondEprom) return Fault(read, number, *f);
          read.outsideLine = number;
        }
      }
    } else if (type == 1) {
      if (length != 0) return Fault(read, number, F::kBadLength);
      ended = true;
    } else if (type == 2 || type == 4) {
      if (length != 2) return Fault(read, number, F::kBadLength);
      const std::uint64_t value = ByteAt(*nibbles, 4) * 256 + ByteAt(*nibbles, 5);
      // The base holds for the data records that follow until another replaces it. The value
      // 0x1000 gives 0x10000 as type 2 and 0x10000000 as type 4.
      base = type == 2 ? value * 16 : value * 65536;
    } else if (type == 3 || type == 5) {
      if (length != 4) return Fault(read, number, F::kBadLength);
    } else {
      return Fault(read, number, F::kUnknownType);
    }
  }
  if (read.outsideLine != 0) return Fault(read, 0, F::kBeyondEprom);
  if (!ended) return Fault(read, static_cast<int>(lines.size()) + 1, F::kMissingEnd);
  return read;
}

ModelRead ModelSRecord(std::string_view text, std::size_t epromSize) {
  ModelRead read;
  const auto lines = SplitLines(text);
  bool ended = false;
  bool header = false;
  bool countLast = false;
  std::uint64_t records = 0;
  for (const auto& [number, line] : lines) {
    if (Blank(line)) continue;
    if (ended) return Fault(read, number, F::kAfterEnd);
    if (line[0] != 'S') return Fault(read, number, F::kBadCharacter);
    if (line.size() == 1) return Fault(read, number, F::kTruncated);
    if (line[1] < '0' || line[1] > '9') return Fault(read, number, F::kBadCharacter);
    const int type = line[1] - '0';
    const auto nibbles = Nibbles(std::string_view(line).substr(2));
    if (!nibbles) return Fault(read, number, F::kBadCharacter);
    if (nibbles->size() < 2) return Fault(read, number, F::kTruncated);
    const int count = ByteAt(*nibbles, 0);
    const std::size_t total = 2 * (static_cast<std::size_t>(count) + 1);
    if (nibbles->size() < total) return Fault(read, number, F::kTruncated);
    if (nibbles->size() > total) return Fault(read, number, F::kTooLong);
    int sum = 0;
    for (std::size_t k = 0; k < total / 2; ++k) sum += ByteAt(*nibbles, k);
    // The checksum complements the other bytes, so the sum with it leaves 255: 03 00 00 FC gives
    // 255.
    if (sum % 256 != 255) return Fault(read, number, F::kBadChecksum);
    if (type == 4) return Fault(read, number, F::kUnknownType);
    const int addressBytes = (type == 0 || type == 1 || type == 5 || type == 9) ? 2
                             : (type == 2 || type == 6 || type == 8)            ? 3
                                                                                : 4;
    // The count covers address, data and checksum: in a type 1 record, count 5 leaves 5 - 2 - 1 =
    // 2 data bytes, and count 2 gives -1, a bad length.
    const int dataBytes = count - addressBytes - 1;
    if (dataBytes < 0) return Fault(read, number, F::kBadLength);
    std::uint64_t address = 0;
    for (int k = 1; k <= addressBytes; ++k) address = address * 256 + ByteAt(*nibbles, k);
    const int first = 1 + addressBytes;
    // Set anew by each record, so at the end it tells whether the last one was a count.
    countLast = type == 5 || type == 6;
    if (type == 0) {
      // Only the first type 0 record gives the header; later ones are checked, then ignored.
      if (!header) {
        for (int k = 0; k < dataBytes; ++k)
          read.header += static_cast<char>(ByteAt(*nibbles, first + k));
      }
      header = true;
    } else if (type <= 3) {
      for (int k = 0; k < dataBytes; ++k) {
        if (auto f = Place(read, address + k, ByteAt(*nibbles, first + k), epromSize)) {
          if (*f != F::kBeyondEprom) return Fault(read, number, *f);
          read.outsideLine = number;
        }
      }
      ++records;
    } else {
      if (dataBytes != 0) return Fault(read, number, F::kBadLength);
      // A count record carries in its address field the number of data records so far, those
      // without data bytes included.
      if (type <= 6 && address != records) return Fault(read, number, F::kBadCount);
      if (type >= 7) ended = true;
    }
  }
  if (read.outsideLine != 0) return Fault(read, 0, F::kBeyondEprom);
  // Unlike in Intel HEX, a missing end is a mark and no fault, and a count as the last record
  // avoids the mark.
  read.endMissing = !ended && !countLast;
  return read;
}

bool SameRead(const ReadResult& read, const ModelRead& model, std::size_t epromSize) {
  if (model.error) {
    const auto* error = std::get_if<FormatError>(&read);
    return error != nullptr && error->line == model.error->line &&
           error->fault == model.error->fault;
  }
  const auto* image = std::get_if<EpromImage>(&read);
  if (image == nullptr || image->bytes.size() != epromSize || image->header != model.header ||
      image->endMissing != model.endMissing) {
    return false;
  }
  for (std::size_t at = 0; at < epromSize; ++at) {
    const auto given = model.data.find(at);
    // Place kept each address below the size the model was given, so with that same size the loop
    // meets every byte of the model.
    const std::uint8_t expected = given == model.data.end() ? 0xFF : given->second;
    if (static_cast<std::uint8_t>(image->bytes[at]) != expected) return false;
  }
  return true;
}

std::size_t EpromSizeFor(std::uint8_t choice) {
  switch (choice & 3) {
    case 0:
      return 8192;
    case 1:
      return 16384;
    case 2:
      return 32768;
    default:
      // The 1 added keeps the size from being zero: 0x17 has low bits 3 and next bits 5, which
      // gives 6 bytes.
      return (choice >> 2 & 15) + 1u;
  }
}

RecordInput RecordInputFor(std::uint8_t choice) {
  switch (choice >> 6) {
    case 0:
      return RecordInput::kText;
    case 1:
      return RecordInput::kRecords;
    default:
      return RecordInput::kImage;
  }
}

}  // namespace zev::fuzz
