/*
 * Prints to a TextScreen and reads back cells, rows and the cursor, to fix how a screen of 25 rows
 * by 80 columns wraps, clears and maps characters. Rows and columns count from 1. Locate sets
 * where printing starts and printing moves the cursor on, so the order of calls matters.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace zev {
namespace {

TEST(TextScreen, LineEndAfterAFullRowAdvancesOneRow) {
  TextScreen s;
  s.Locate(3, 1);
  s.PrintLine(std::string(80, 'a'));
  // The wrap after column 80 is only pending: the line end takes its place.
  EXPECT_EQ(s.CursorRow(), 4);
  // Wrapping at once would have put this on row 5.
  s.Print("b");
  EXPECT_EQ(s.At(4, 1).ch, U'b');
  EXPECT_EQ(s.At(5, 1).ch, U' ');
}

TEST(TextScreen, TextPastColumn80ContinuesOnTheNextRow) {
  TextScreen s;
  s.Locate(7, 79);
  s.Print("xyz");
  EXPECT_EQ(s.At(7, 79).ch, U'x');
  EXPECT_EQ(s.At(7, 80).ch, U'y');
  EXPECT_EQ(s.At(8, 1).ch, U'z');
  EXPECT_EQ(s.CursorRow(), 8);
  EXPECT_EQ(s.CursorCol(), 2);
}

TEST(TextScreen, ClearBlanksOnlyTheViewBandInTheColoursInForce) {
  TextScreen s;
  for (int row = 1; row <= 25; ++row) {
    s.Locate(row, 1);
    s.Print(std::string(80, '#'));
  }
  // Both ends belong to the band: rows 4 and 22 keep their text.
  s.SetViewBand(5, 21);
  s.SetColours(14, 1);
  s.Clear();
  EXPECT_EQ(s.RowText(4), std::string(80, '#'));
  EXPECT_EQ(s.RowText(22), std::string(80, '#'));
  for (int row = 5; row <= 21; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(s.RowText(row), std::string(80, ' '));
    EXPECT_EQ(s.At(row, 40).fg, 14);
    EXPECT_EQ(s.At(row, 40).bg, 1);
  }
  EXPECT_EQ(s.CursorRow(), 5);
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(TextScreen, OneCodePointIsOneCell) {
  TextScreen s;
  s.Locate(2, 10);
  // Eight bytes of UTF-8 but four cells, so the cursor goes from column 10 to 14.
  s.Print("é─N°");
  EXPECT_EQ(s.At(2, 10).ch, U'\u00E9');
  EXPECT_EQ(s.At(2, 11).ch, U'\u2500');
  EXPECT_EQ(s.At(2, 12).ch, U'N');
  EXPECT_EQ(s.At(2, 13).ch, U'\u00B0');
  EXPECT_EQ(s.CursorCol(), 14);
  EXPECT_EQ(TextLength("ERREUR DE N° de COM"), 19u);
}

TEST(TextScreen, BoardBytesShowThroughCodePage437) {
  struct Case {
    unsigned char byte;
    char32_t shown;
  };
  const Case kCases[] = {
      {0x41, U'A'},      {0x82, U'\u00E9'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'},
      {0x01, U'\u263A'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    TextScreen s;
    s.Locate(1, 1);
    // Bytes are not read as UTF-8 here, and 0x01 shows a glyph.
    s.PrintBytes(std::string(1, static_cast<char>(c.byte)));
    EXPECT_EQ(s.At(1, 1).ch, c.shown);
  }
}

}  // namespace
}  // namespace zev
