// The fuzz input read from the front, a byte or a piece at a time, with
// zeros once it runs out (the seed maker writes inputs in the same order),
// and the checks the targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zev::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return rest_.empty(); }
  std::size_t Left() const { return rest_.size(); }

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  // Two bytes, high first.
  std::size_t Word() {
    const std::size_t high = Byte();
    return high << 8 | Byte();
  }
  // Up to n bytes; fewer at the end of the input.
  std::string Bytes(std::size_t n) {
    const std::string_view piece = rest_.substr(0, n);
    rest_.remove_prefix(piece.size());
    return std::string(piece);
  }
  std::string Rest() { return Bytes(rest_.size()); }

 private:
  std::string_view rest_;
};

// The low 16 bits of a byte sum as the board writes them: 4 upper-case
// hexadecimal digits, worked out here apart from the program's own.
inline std::string SumDigits(unsigned long sum) {
  const char* digits = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(sum >> shift) & 15];
  return text;
}

// Stops a target on a broken invariant, so the fuzzer keeps the input.
inline void Require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace zev::fuzz
