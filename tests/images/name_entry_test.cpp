/*
 * Checks the way from pressed keys to a file name in separate stages. The key loop edits a line on
 * the screen and returns an upper-cased name still in code page 437, empty after Escape or when
 * nothing usable was typed. The last stage cuts a name to eight characters, adds the extension and
 * converts to UTF-8.
 */
#include "images/name_entry.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::ColoursAre;
using test::Scenario;

// The cut counts characters as typed, before the conversion: four accented letters and "abcd" make
// eight, though they take 12 bytes in UTF-8. A dot is an ordinary character, so "A.B" still gets
// its extension.
TEST(ImageFileName, TakesEightCharactersUpperCasesAToZOnlyAndIsUtf8) {
  struct Case {
    std::string_view typed;
    std::string_view extension;
    std::string_view name;
  };
  const Case kCases[] = {
      {"ABCDEFGHIJ", ".BIN", "ABCDEFGH.BIN"},
      {"abc", ".MAC", "ABC.MAC"},
      {"A.B", ".BIN", "A.B.BIN"},
      {"abcdefgh", ".BIN", "ABCDEFGH.BIN"},
      {"a b", ".BIN", "A B.BIN"},
      // Typed in code page 437, named in UTF-8; é stays é: only a to z change.
      {"\x82t\x82", ".BIN", "\xC3\xA9T\xC3\xA9.BIN"},
      {"\x87\x81\x8A\x90"
       "abcdef",
       ".MAC",
       "\xC3\xA7\xC3\xBC\xC3\xA8\xC3\x89"
       "ABCD.MAC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed));
    EXPECT_EQ(ImageFileName(c.typed, c.extension), c.name);
  }
}

// The comma cuts first and the blanks go afterwards, otherwise " AB ,CD" would keep a blank behind
// "AB".
TEST(TypedName, EndsAtACommaAndLosesSurroundingBlanks) {
  struct Case {
    std::string_view line;
    std::string_view name;
  };
  const Case kCases[] = {
      {"DUMP", "DUMP"},  {"  DUMP  ", "DUMP"}, {"A B", "A B"}, {"AB,CD", "AB"},
      {" AB ,CD", "AB"}, {",AB", ""},          {"   ", ""},    {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(TypedName(c.line), c.name);
  }
}

// Keys the operator presses; an extended key is written as \0 and its scan code.
struct Entry {
  const char* what;
  std::vector<std::string> keys;
  std::string name;
};

std::vector<std::string> Chars(std::string_view text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EnterFileName, EditsTheLineAsTyped) {
  const Entry kEntries[] = {
      {"plain", Chars("abc\r"), "ABC"},
      {"backspace takes back the last", Chars("ab\bc\r"), "AC"},
      {"backspace on nothing", Chars("\b\bx\r"), "X"},
      {"escape gives up", Chars("ab\x1B"), ""},
      {"empty line", Chars("\r"), ""},
      {"blanks only", Chars("   \r"), ""},
      {"blanks around", Chars("  a b  \r"), "A B"},
      {"comma ends the name", Chars("ab,cd\r"), "AB"},
      {"control keys ignored", Chars("a\tb\x01\r"), "AB"},
      {"extended keys ignored",
       Join(Join(Chars("a"), {ExtendedKey(scan::kLeft), ExtendedKey(scan::kF1)}), Chars("b\r")),
       "AB"},
      {"code page 437 letters kept", Chars("\x82t\x82\r"), "\x82T\x82"},
      {"at most 40 characters", Chars(std::string(45, 'x') + "\r"), std::string(40, 'X')},
  };
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.what);
    Scenario s;
    // Keys are pressed one by one so that a two-byte extended key stays a single key.
    for (const std::string& key : e.keys) s.keys().Press(key);
    EXPECT_EQ(EnterFileName(s.program()), e.name);
    EXPECT_EQ(s.keys().KeysLeft(), 0u);
    EXPECT_FALSE(s.screen().CursorVisible());
  }
}

// The dots fill columns 36 to 43, so after n letters the cursor stands at column 36 + n: 38 after
// "ab", 37 once the backspace has put a dot back.
TEST(EnterFileName, EchoesOverTheDotsAndPutsThemBack) {
  Scenario s;
  Program& p = s.program();
  p.screen().SetColours(14, 0);
  ShowCentred(p, 12, "........");
  s.keys().Type("ab\b\r");
  EXPECT_EQ(EnterFileName(p), "A");
  const auto& screens = s.ScreensAtKeys();
  ASSERT_EQ(screens.size(), 4u);
  // Before each key: nothing typed, "a", "ab", then "a" again.
  EXPECT_EQ(Cells(screens[0], 12, 36, 43), "........");
  EXPECT_EQ(Cells(screens[2], 12, 35, 44), " AB...... ");
  EXPECT_TRUE(ColoursAre(screens[2], 12, 36, 37, 14, 0));
  EXPECT_TRUE(screens[2].CursorVisible());
  EXPECT_EQ(screens[2].CursorCol(), 38);
  EXPECT_EQ(Cells(screens[3], 12, 36, 43), "A.......");
  EXPECT_EQ(screens[3].CursorRow(), 12);
  EXPECT_EQ(screens[3].CursorCol(), 37);
}

// Ten letters run two columns past the dots. The three backspaces restore a dot at column 43,
// where "h" stood, but blanks at 44 and 45.
TEST(EnterFileName, BackspacePastTheDotsLeavesABlank) {
  Scenario s;
  Program& p = s.program();
  ShowCentred(p, 12, "........");
  s.keys().Type("abcdefghij\b\b\b\r");
  EXPECT_EQ(EnterFileName(p), "ABCDEFG");
  EXPECT_EQ(Cells(s.screen(), 12, 36, 46), "ABCDEFG.   ");
}

// Only a to z are upper-cased, so é and ü are echoed in lower case.
TEST(EnterFileName, ShowsCodePage437LettersAsTheyLook) {
  Scenario s;
  s.keys().Type("\x82\x81\r");
  EnterFileName(s.program());
  EXPECT_EQ(Cells(s.screen(), 12, 36, 37), "éü");
}

}  // namespace
}  // namespace zev
