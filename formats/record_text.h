// What the Intel HEX and S-record formats share: text lines of hex digits,
// their bytes and sums, and the EPROM the data records fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/hex_text.h"
#include "formats/read_result.h"

namespace zev {

struct TextLine {
  int number;  // from 1
  // Without its line end: LF, or CR LF.
  std::string_view text;
};

// A last line without a line end is a line too; nothing after a final LF is.
// One DOS end-of-file character (0x1A) behind the last record, which older
// tools append, is no line.
std::vector<TextLine> TextLines(std::string_view text);
// Nothing but blanks and tabs.
bool IsBlank(std::string_view line);

enum class RecordKind { kIntelHex, kSRecord };
// Intel HEX when every line that is not blank begins with ":", S-record when
// every one begins with "S" and a digit; none for any other text, or one
// with no record at all.
std::optional<RecordKind> RecordKindOf(std::string_view text);

bool AllHexDigits(std::string_view digits);
// Each pair of hex digits as one byte, either case; an odd last digit is dropped.
std::string HexBytes(std::string_view digits);
// The bytes as one number, the first the most significant.
std::uint64_t BigEndian(std::string_view bytes);
// The low 8 bits of the sum of the bytes.
std::uint8_t ByteSum(std::string_view bytes);

// The EPROM as the data records fill it: file addresses from `base` on land
// on its bytes, every one at most once, none outside its window. The span
// of every address offered is kept, so that a file that misses the window
// can be told where its data lie: after the first byte outside, data are
// only measured, and Put says nothing more.
class EpromFill {
 public:
  EpromFill(std::size_t size, std::uint64_t base);
  std::optional<FormatFault> Put(std::uint64_t address, std::string_view data);
  bool Outside() const { return outside_; }
  std::optional<AddressSpan> Span() const { return span_; }
  EpromImage Take(std::string header, bool endMissing);

 private:
  std::string bytes_;
  std::vector<bool> given_;
  std::uint64_t base_;
  bool outside_ = false;
  std::optional<AddressSpan> span_;
};

// The fault that ends a read at `line`: the first byte outside the window
// when there was one, whatever came after it.
FormatError ReadFault(const EpromFill& eprom, int outsideLine, int line, FormatFault fault);

}  // namespace zev
