// Checks the end-to-end tests share: texts and colours on the screen as the
// operator sees them, the usual waits, the program's end, image file bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "formats/text.h"
#include "tests/e2e/session.h"

namespace zev::e2e {

// Characters on the screen: one code point is one cell.
inline int Cells(std::string_view utf8) {
  int cells = 0;
  for (const char c : utf8) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return cells;
}

// The 78-character banner of row 2: a blank, 12 rules, the title, rules, a blank.
inline std::string Banner(std::string_view title, int rulesAfter) {
  return " " + Repeated("─", 12) + std::string(title) + Repeated("─", rulesAfter) + " ";
}

// The menu's colour of each cell is what the console set: foreground,
// background and blinking, as one value that failure messages show whole.
struct Look {
  int fg;
  int bg;
  bool blink = false;
  bool operator==(const Look&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << look.fg << " on " << look.bg << (look.blink ? " blinking" : "");
}
inline Look LookAt(const Screen& c, int row, int col) {
  return {c.Foreground(row, col), c.Background(row, col), c.Blinks(row, col)};
}

// The text at (row, col) and, cell by cell, its look.
inline testing::AssertionResult Shows(const Screen& c, int row, int col, std::string_view text,
                                      Look look) {
  const std::string shown = c.Text(row, col, Cells(text));
  if (shown != text) {
    return testing::AssertionFailure() << "row " << row << " column " << col << ": expected \""
                                       << text << "\", shown \"" << shown << "\"\n"
                                       << c.Dump();
  }
  for (int i = 0; i < Cells(text); ++i) {
    const Look seen = LookAt(c, row, col + i);
    if (!(seen == look)) {
      return testing::AssertionFailure() << "row " << row << " column " << col + i << ": colours "
                                         << seen << ", expected " << look << "\n"
                                         << c.Dump();
    }
  }
  return testing::AssertionSuccess();
}
inline testing::AssertionResult Shows(const Console& c, int row, int col, std::string_view text,
                                      Look look) {
  return Shows(c.Now(), row, col, text, look);
}

inline testing::AssertionResult Appears(Console& c, int row, int col, std::string_view text,
                                        Millis timeout = kPatience) {
  if (c.WaitForTextAt(row, col, text, timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "no \"" << text << "\" at row " << row << " column " << col << "\n"
         << c.Now().Dump();
}

inline testing::AssertionResult Appears(Console& c, std::string_view text,
                                        Millis timeout = kPatience) {
  if (c.WaitForText(text, timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no \"" << text << "\" on the screen\n" << c.Now().Dump();
}

// The last line of the menu box: the menu is drawn and reads its keys.
constexpr std::string_view kMenuLastLine = "└────────────────────────┘";
inline testing::AssertionResult MenuShown(Console& c) { return Appears(c, 20, 28, kMenuLastLine); }

constexpr std::string_view kPrompt = "APPUYER sur une TOUCHE";
inline testing::AssertionResult PromptShown(Console& c) { return Appears(c, 22, 29, kPrompt); }

// The row's text from `col` to its end, blanks at the end removed.
inline std::string Trimmed(const Screen& c, int row, int col = 1) {
  std::string text = c.Text(row, col, 80 - col + 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Waits for the prompt and answers it; the menu is then drawn again.
inline testing::AssertionResult BackToMenu(Console& c) {
  if (testing::AssertionResult shown = PromptShown(c); !shown) return shown;
  c.Type(" ");
  return MenuShown(c);
}

// Types a file name over the dots of the name entry, Enter after it.
inline testing::AssertionResult EnterName(Console& c, std::string_view typed) {
  if (testing::AssertionResult shown = Appears(c, 12, 36, "........"); !shown) return shown;
  c.Type(std::string(typed) + "\r");
  return testing::AssertionSuccess();
}

// The picker's line for NAME.EXT: the name padded to 8 cells, the point, the
// extension.
inline std::string PickerLine(std::string_view name, std::string_view ext) {
  std::string padded(name);
  padded.append(static_cast<std::size_t>(std::max(8 - Cells(name), 0)), ' ');
  return "  " + padded + "." + std::string(ext) + "  ";
}

// Chooses the file in the picker: Down to its line, then Enter.
inline testing::AssertionResult Pick(Console& c, std::string_view name, std::string_view ext) {
  const std::string line = PickerLine(name, ext);
  if (testing::AssertionResult shown = Appears(c, 8, 28, "╔"); !shown) return shown;
  for (int row = 9; row <= 18; ++row) {
    if (c.Now().Text(row, 30, 16) != line) continue;
    for (int down = 9; down < row; ++down) c.Press(Key::kDown);
    c.Press(Key::kEnter);
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "no \"" << line << "\" in the picker\n" << c.Now().Dump();
}

// The program ended with `code`, by itself, and gave the terminal back.
inline testing::AssertionResult EndsWith(Console& c, int code) {
  const std::optional<ExitStatus> status = c.WaitForExit();
  if (!status) return testing::AssertionFailure() << "still running\n" << c.Now().Dump();
  if (!(*status == ExitStatus{code, 0})) {
    return testing::AssertionFailure() << Describe(*status) << ", expected exit code " << code;
  }
  const std::string left = c.TerminalLeftUnrestored();
  if (!left.empty()) return testing::AssertionFailure() << "terminal left with " << left;
  return testing::AssertionSuccess();
}

// The screen the program ended on stands on the shell's screen, texts and
// colours, `up` rows up: the line end after its last row made room for the
// shell's prompt (and a report below it takes one more). Blanks on black at
// the end of a row may take the terminal's own background. Row 25 is left
// out: curses blanks it on the way out of the alternate screen, so the
// emulator's last picture lacks it.
inline testing::AssertionResult LeftOnTheShell(const Console& c, int up = 1) {
  if (!c.AtRestore()) return testing::AssertionFailure() << "the terminal was never given back";
  const Screen& last = *c.AtRestore();
  const Screen shell = c.Now();
  for (int row = 1 + up; row < Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      const Screen::Cell& want = last.At(row, col);
      const Screen::Cell& got = shell.At(row - up, col);
      const bool blankOnBlack = want.ch == U' ' && want.bg == 0 && !want.blink;
      const bool same = got.ch == want.ch && got.bg == want.bg && got.blink == want.blink &&
                        (got.fg == want.fg || want.ch == U' ');
      if (same || (blankOnBlack && got.ch == U' ' && got.bg == -1)) continue;
      return testing::AssertionFailure()
             << "row " << row << " column " << col << " is not on the shell's screen\nlast:\n"
             << last.Dump() << "shell:\n"
             << shell.Dump();
    }
  }
  return testing::AssertionSuccess();
}

// Options written as one line, split at the blanks.
inline std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    if (blank != 0) words.emplace_back(line.substr(0, blank));
    line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
  }
  return words;
}

// Test names for the board models: Zev130, Zev131.
inline std::string ModelName(const testing::TestParamInfo<int>& model) {
  return "Zev" + std::to_string(model.param);
}

// A byte string of `n` copies of `byte`.
inline std::string Bytes(std::size_t n, unsigned char byte) {
  return std::string(n, static_cast<char>(byte));
}

// zevboard's patterned EPROM: byte i = (7 i + 3) mod 256.
inline std::string PatternEprom(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((7 * i + 3) % 256);
  return bytes;
}

// The checksum text: the low 16 bits of the byte sum, 4 upper-case digits.
inline std::string Checksum(std::string_view bytes) {
  unsigned sum = 0;
  for (const char b : bytes) sum += static_cast<unsigned char>(b);
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, sum >>= 4) text[static_cast<std::size_t>(i)] = kDigits[sum & 15];
  return text;
}

// Compares image files and names the first differing offset.
inline testing::AssertionResult SameBytes(const std::optional<std::string>& got,
                                          std::string_view expected) {
  if (!got) return testing::AssertionFailure() << "no file";
  if (got->size() != expected.size()) {
    return testing::AssertionFailure() << got->size() << " bytes, expected " << expected.size();
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if ((*got)[i] != expected[i]) {
      return testing::AssertionFailure()
             << "offset " << i << ": " << static_cast<int>(static_cast<unsigned char>((*got)[i]))
             << ", expected " << static_cast<int>(static_cast<unsigned char>(expected[i]));
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace zev::e2e
