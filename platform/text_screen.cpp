/*
 * Keeps a grid of cells and writes text into it at the cursor. Print and PrintBytes turn their
 * input into code points and hand each to Put, which stores it with the colours in force and steps
 * right. NewLine stops at the view band's last row and Clear blanks only the band, while Locate
 * may place the cursor on any row. RowText and Dump turn the cells back into UTF-8.
 */
#include "platform/text_screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace zev {

TextScreen::TextScreen() { Clear(); }

void TextScreen::SetColours(int fg, int bg) {
  colours_.fg = std::clamp(fg, 0, 31);
  colours_.bg = std::clamp(bg, 0, 15);
}

void TextScreen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
}

void TextScreen::Put(char32_t ch) {
  // The wrap waits for the next character, so a text of exactly 80 columns followed by NewLine
  // moves down one row, not two.
  if (col_ > kCols) {
    NewLine();
  }
  Cell& cell = cells_[row_ - 1][col_ - 1];
  cell.ch = ch;
  cell.fg = static_cast<std::uint8_t>(colours_.fg);
  cell.bg = static_cast<std::uint8_t>(colours_.bg);
  ++col_;
}

void TextScreen::Print(std::string_view utf8) {
  for (char32_t ch : DecodeUtf8(utf8)) Put(ch);
}

void TextScreen::PrintBytes(std::string_view bytes) {
  for (char byte : bytes) Put(Cp437ToUnicode(static_cast<unsigned char>(byte)));
}

void TextScreen::NewLine() {
  // The screen never scrolls: a line end on the last row of the band stays on
  // it, so nothing above is ever pushed away.
  if (row_ < bandBottom_ || row_ < bandTop_) ++row_;
  col_ = 1;
}

void TextScreen::Clear() {
  const Cell blank{U' ', static_cast<std::uint8_t>(colours_.fg),
                   static_cast<std::uint8_t>(colours_.bg)};
  for (int r = bandTop_; r <= bandBottom_; ++r) cells_[r - 1].fill(blank);
  row_ = bandTop_;
  col_ = 1;
}

void TextScreen::SetViewBand(int top, int bottom) {
  bandTop_ = std::clamp(top, 1, kRows);
  // Clamped against the new top, so the band has at least one row: top 10 with bottom 5 gives row
  // 10 alone.
  bandBottom_ = std::clamp(bottom, bandTop_, kRows);
  row_ = bandTop_;
  col_ = 1;
}

std::string TextScreen::RowText(int row) const {
  std::u32string text;
  // The row is not clamped as in Locate: it must be 1 to 25.
  for (const Cell& cell : cells_[row - 1]) text.push_back(cell.ch);
  return EncodeUtf8(text);
}

std::string TextScreen::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += (r < 10 ? " " : "") + std::to_string(r) + "|" + RowText(r) + "|\n";
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The text ends inside the sequence: the lead alone is replaced, and the bytes after it are
    // decoded afresh.
    if (i + extra >= utf8.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
      // U+00E9.
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skips only the lead, so a good character after it survives: E2 41 42 gives U+FFFD, then A
      // and B.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::size_t TextLength(std::string_view utf8) { return DecodeUtf8(utf8).size(); }

}  // namespace zev
