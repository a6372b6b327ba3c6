// Hexadecimal text as the board and the image files write it: the digits of
// a number or of bytes, and the number that digits give.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zev {

enum class HexCase { kUpper, kLower };

// `value` zero-padded to `digits` digits, more where it needs them.
inline std::string HexText(std::uint64_t value, std::size_t digits,
                           HexCase letters = HexCase::kUpper) {
  const char* symbols = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::size_t needed = 1;
  for (std::uint64_t rest = value >> 4; rest != 0; rest >>= 4) ++needed;
  std::string text(needed > digits ? needed : digits, '0');
  for (std::size_t at = text.size(); value != 0; value >>= 4) text[--at] = symbols[value & 15];
  return text;
}

// Two upper-case digits a byte.
inline void AppendHex(std::string& text, std::string_view bytes) {
  for (const char c : bytes) text += HexText(static_cast<unsigned char>(c), 2);
}

// The number the whole of `digits` gives, in either case; none for an empty
// text, a character that is no hex digit, a sign, or more than 64 bits.
inline std::optional<std::uint64_t> HexValue(std::string_view digits) {
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
  if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace zev
