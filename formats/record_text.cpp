#include "formats/record_text.h"

namespace zev {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::vector<TextLine> TextLines(std::string_view text) {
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

bool AllHexDigits(std::string_view digits) {
  for (const char c : digits) {
    if (DigitValue(c) < 0) return false;
  }
  return true;
}

std::string HexBytes(std::string_view digits) {
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t at = 0; at + 1 < digits.size(); at += 2) {
    bytes += static_cast<char>(DigitValue(digits[at]) * 16 + DigitValue(digits[at + 1]));
  }
  return bytes;
}

std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

std::uint8_t ByteSum(std::string_view bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return static_cast<std::uint8_t>(sum);
}

void AppendHex(std::string& text, std::string_view bytes) {
  const char* digits = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
}

EpromFill::EpromFill(std::size_t size) : bytes_(size, '\xFF'), given_(size, false) {}

std::optional<FormatFault> EpromFill::Put(std::uint64_t address, std::string_view data) {
  for (const char c : data) {
    if (address >= bytes_.size()) return FormatFault::kBeyondEprom;
    if (given_[address]) return FormatFault::kOverlap;
    given_[address] = true;
    bytes_[address++] = c;
  }
  return std::nullopt;
}

}  // namespace zev
