// What the Intel HEX and S-record formats share: text lines of hex digits,
// their bytes and sums, and the EPROM the data records fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/read_result.h"

namespace zev {

struct TextLine {
  int number;  // from 1
  // Without its line end: LF, or CR LF.
  std::string_view text;
};

// A last line without a line end is a line too; nothing after a final LF is.
std::vector<TextLine> TextLines(std::string_view text);

bool AllHexDigits(std::string_view digits);
// Each pair of hex digits as one byte, either case; an odd last digit is dropped.
std::string HexBytes(std::string_view digits);
// The bytes as one number, the first the most significant.
std::uint64_t BigEndian(std::string_view bytes);
// The low 8 bits of the sum of the bytes.
std::uint8_t ByteSum(std::string_view bytes);

// Upper-case hex, two digits a byte.
void AppendHex(std::string& text, std::string_view bytes);

// The EPROM as the data records fill it: every address at most once, none
// past its size.
class EpromFill {
 public:
  explicit EpromFill(std::size_t size);
  std::optional<FormatFault> Put(std::uint64_t address, std::string_view data);
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  std::vector<bool> given_;
};

}  // namespace zev
