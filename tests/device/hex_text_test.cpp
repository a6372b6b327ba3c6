/*
 * Checks both directions of the hexadecimal conversion: numbers and raw bytes to text, and text
 * back to a number. Formatting never cuts a value short, while parsing accepts the whole text or
 * gives nullopt.
 */
#include "device/hex_text.h"

#include <gtest/gtest.h>

namespace zev {
namespace {

TEST(HexText, PadsToTheDigitsAndWidensForLargerValues) {
  struct Case {
    std::uint64_t value;
    std::size_t digits;
    HexCase letters;
    const char* text;
  };
  // The digit count is a minimum: 0x1FFFF asked for in 4 digits still gives 5, and zero asked for
  // in 0 digits still gives one.
  const Case kCases[] = {
      {0, 4, HexCase::kUpper, "0000"},
      {0, 0, HexCase::kUpper, "0"},
      {0xA, 2, HexCase::kUpper, "0A"},
      {0x80AC, 4, HexCase::kUpper, "80AC"},
      {0x80AC, 4, HexCase::kLower, "80ac"},
      {0x1FFFF, 4, HexCase::kUpper, "1FFFF"},
      {0xDEADBEEF, 8, HexCase::kLower, "deadbeef"},
      {0xFFFFFFFFFFFFFFFF, 2, HexCase::kUpper, "FFFFFFFFFFFFFFFF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HexText(c.value, c.digits, c.letters), c.text);
  }
}

TEST(AppendHex, TwoUpperCaseDigitsForEveryByteAfterWhatIsThere) {
  std::string text = "S1";
  // The length is passed because the bytes begin with a zero, which would otherwise end the string
  // at once.
  AppendHex(text, std::string("\x00\x0F\xA5\xFF", 4));
  EXPECT_EQ(text, "S1000FA5FF");
}

TEST(HexValue, TheWholeTextInEitherCaseOrNothing) {
  struct Case {
    const char* digits;
    std::optional<std::uint64_t> value;
  };
  // Sixteen digits fill 64 bits exactly; blanks, signs and a 0x prefix are refused, not skipped.
  const Case kCases[] = {
      {"0", 0},
      {"80ac", 0x80AC},
      {"80AC", 0x80AC},
      {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFF},
      {"", std::nullopt},
      {"10000000000000000", std::nullopt},  // 65 bits
      {"12G4", std::nullopt},
      {"12 ", std::nullopt},
      {" 12", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(HexValue(c.digits), c.value);
  }
}

}  // namespace
}  // namespace zev
