/*
 * Checks how a text is recognised as Intel HEX or S-record, and how a base address is found for
 * data that need not start at 0.
 */
#include "formats/record_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zev {
namespace {

TEST(RecordKindOf, EveryLineThatIsNotBlankDecides) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<RecordKind> kind;
  };
  // A colon, or a capital S with a digit, marks a line, and what follows the mark may be
  // malformed. One line without a mark, or marks of both kinds, leaves the text without a kind.
  const Case kCases[] = {
      {"Intel HEX", ":0400000001020304F2\r\n:00000001FF\r\n", RecordKind::kIntelHex},
      {"Intel HEX with blank lines and a DOS mark", "\n:00000001FF\n  \n\x1A",
       RecordKind::kIntelHex},
      {"a malformed HEX line still looks like HEX", ":zz\n", RecordKind::kIntelHex},
      {"S-record", "S00600004844521B\nS9030000FC\n", RecordKind::kSRecord},
      {"S-record without a line end", "S5030000FC", RecordKind::kSRecord},
      {"a line of another kind", ":00000001FF\nnotes\n", std::nullopt},
      {"both marks", ":00000001FF\nS9030000FC\n", std::nullopt},
      {"S and no digit", "SX030000FC\n", std::nullopt},
      {"a lower-case s", "s9030000FC\n", std::nullopt},
      {"bytes",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0",
                   8),
       std::nullopt},
      {"empty", "", std::nullopt},
      {"blank lines only", "\n \r\n\t\n", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecordKindOf(c.text), c.kind);
  }
}

TEST(FittingBase, TheSmallestAlignedBlockThatHoldsTheData) {
  struct Case {
    AddressSpan span;
    std::optional<std::uint64_t> base;
  };
  // Both ends belong to the span: 0 to 0x8000 is 32769 bytes, one too many. 0xA000 to 0xFFFF is
  // more than a 0x4000 block holds, so its base moves down to 0x8000.
  const Case kCases[] = {
      {{0x8000, 0xFFFF}, 0x8000},         {{0xC000, 0xFFFF}, 0xC000}, {{0xE000, 0xFFFF}, 0xE000},
      {{0x8100, 0xFFFF}, 0x8000},         {{0xA000, 0xFFFF}, 0x8000}, {{0x10, 0x20}, 0},
      {{0x1C000, 0x1FFFF}, 0x1C000},      {{0x4000, 0xBFFF}, 0x4000}, {{0, 0x8000}, std::nullopt},
      {{0x10000, 0x1FFFF}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.span.first);
    EXPECT_EQ(FittingBase(c.span, 32768), c.base);
  }
}

}  // namespace
}  // namespace zev
