// The 80 x 25 text screen as a pure model: cells of a code point and a colour
// pair, the cursor, the colours in force and the view band that clearing and
// line ends are confined to. No I/O; the terminal renders it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zev {

struct ColourPair {
  int fg = 7;  // 0..15, 16..31 blinking
  int bg = 0;  // 0..15
  bool operator==(const ColourPair&) const = default;
};

struct Cell {
  char32_t ch = U' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TextScreen();

  void SetColours(int fg, int bg);
  void SetColours(ColourPair pair) { SetColours(pair.fg, pair.bg); }
  ColourPair Colours() const { return colours_; }

  // Rows and columns count from 1; out-of-range positions are clamped.
  void Locate(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_ > kCols ? kCols : col_; }

  // UTF-8 text, one code point a cell, in the colours in force. Text that runs
  // past column 80 continues on the next row.
  void Print(std::string_view utf8);
  void PrintLine(std::string_view utf8) {
    Print(utf8);
    NewLine();
  }
  // Raw bytes from the board, shown through code page 437.
  void PrintBytes(std::string_view bytes);
  void NewLine();

  // Blanks the view band in the colours in force and homes the cursor to it.
  void Clear();
  void SetViewBand(int top, int bottom);
  void ResetViewBand() { SetViewBand(1, kRows); }

  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  const Cell& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  // The row as UTF-8 text, all 80 columns.
  std::string RowText(int row) const;
  // Every row, one line each, for failure reports.
  std::string Dump() const;

 private:
  void Put(char32_t ch);

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  ColourPair colours_{};
  int row_ = 1;
  int col_ = 1;  // kCols + 1 while a wrap is pending after column 80
  int bandTop_ = 1;
  int bandBottom_ = kRows;
  bool cursorVisible_ = false;
};

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);
// Length in code points, which is the width on the screen.
std::size_t TextLength(std::string_view utf8);

}  // namespace zev
