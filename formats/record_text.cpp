/*
 * Splits record text into numbered lines, tells the two formats apart, decodes hex digits and
 * collects data bytes into an EPROM image. A reader passes each data record to EpromFill::Put,
 * turns faults into errors through ReadFault and finishes with Take. The lines are views into the
 * caller's text, which must outlive them.
 */
#include "formats/record_text.h"

#include <algorithm>

namespace zev {

namespace {

constexpr char kEndOfFile = '\x1A';

std::string_view WithoutEndOfFileMark(std::string_view text) {
  // Blanks and line ends may follow the mark, so the last other character is the one tested.
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  if (last != std::string_view::npos && text[last] == kEndOfFile) {
    return text.substr(0, last);
  }
  return text;
}

}  // namespace

std::vector<TextLine> TextLines(std::string_view text) {
  text = WithoutEndOfFileMark(text);
  std::vector<TextLine> lines;
  int number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({number++, line});
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::optional<RecordKind> RecordKindOf(std::string_view text) {
  bool hex = true;
  bool srec = true;
  bool any = false;
  for (const TextLine& line : TextLines(text)) {
    if (IsBlank(line.text)) continue;
    any = true;
    // The blank test above has skipped empty lines, so front() has a character to read.
    hex = hex && line.text.front() == ':';
    srec = srec && line.text.size() >= 2 && line.text[0] == 'S' && line.text[1] >= '0' &&
           line.text[1] <= '9';
    if (!hex && !srec) return std::nullopt;
  }
  if (!any) return std::nullopt;
  return hex ? RecordKind::kIntelHex : RecordKind::kSRecord;
}

bool AllHexDigits(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(),
                     [](const char& c) { return HexValue(std::string_view(&c, 1)).has_value(); });
}

std::string HexBytes(std::string_view digits) {
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t at = 0; at + 1 < digits.size(); at += 2) {
    bytes += static_cast<char>(HexValue(digits.substr(at, 2)).value_or(0));
  }
  return bytes;
}

std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  // Bytes 0x01 0x02 give 0x0102. The cast keeps bytes from 0x80 up from being sign-extended, and
  // beyond eight bytes the first ones are shifted out.
  for (const char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

std::uint8_t ByteSum(std::string_view bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return static_cast<std::uint8_t>(sum);
}

EpromFill::EpromFill(std::size_t size, std::uint64_t base)
    : bytes_(size, '\xFF'), given_(size, false), base_(base) {}

std::optional<FormatFault> EpromFill::Put(std::uint64_t address, std::string_view data) {
  if (data.empty()) return std::nullopt;
  const std::uint64_t last = address + data.size() - 1;
  // The span is widened before any window check, so data outside the window are measured too.
  if (!span_) span_ = AddressSpan{address, last};
  span_->first = std::min(span_->first, address);
  span_->last = std::max(span_->last, last);
  if (outside_) return std::nullopt;
  for (const char c : data) {
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (address < base_ || address - base_ >= bytes_.size()) {
      outside_ = true;
      return FormatFault::kBeyondEprom;
    }
    const std::uint64_t at = address++ - base_;
    if (given_[at]) return FormatFault::kOverlap;
    given_[at] = true;
    bytes_[at] = c;
  }
  return std::nullopt;
}

// Moves the bytes out, so no Put may follow.
EpromImage EpromFill::Take(std::string header, bool endMissing) {
  return {std::move(bytes_), std::move(header), span_, endMissing};
}

// A later fault, such as a bad checksum, gives way to the earlier line that left the window,
// reported with the span measured so far.
FormatError ReadFault(const EpromFill& eprom, int outsideLine, int line, FormatFault fault) {
  if (eprom.Outside()) return {outsideLine, FormatFault::kBeyondEprom, eprom.Span()};
  return {line, fault};
}

}  // namespace zev
