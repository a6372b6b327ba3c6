/*
 * Checks the console helpers on a simulated screen, keyboard and clock, comparing exact cells and
 * colours. Besides what is drawn, the tests pin the colours each helper leaves current, since
 * later printing uses them. A prompt that is erased before its helper returns is read from the
 * screen kept when the key was read.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::ColoursAre;
using test::Scenario;

TEST(CentredColumn, HalvesGoToTheEvenNeighbour) {
  struct Case {
    std::size_t length;
    int column;
  };
  // The column is (80 - length) / 2 with a half rounded to the even side: 19 gives 30.5 and so 30,
  // while 21 gives 29.5 and also 30.
  const Case kCases[] = {{19, 30}, {21, 30}, {22, 29}, {23, 28}, {25, 28},
                         {78, 1},  {18, 31}, {17, 32}, {39, 20}, {35, 22}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(CentredColumn(c.length), c.column);
  }
}

TEST(ShowCentred, TextKeepsColoursAndEmptyBlanksTheRowInWhiteOnBlack) {
  Scenario s;
  TextScreen& screen = s.screen();
  screen.SetColours(12, 3);
  ShowCentred(s.program(), 14, "ERREUR DE N° de COM");
  EXPECT_EQ(Cells(screen, 14, 30, 48), "ERREUR DE N° de COM");
  EXPECT_TRUE(ColoursAre(screen, 14, 30, 48, 12, 3));
  EXPECT_EQ(screen.Colours(), (ColourPair{12, 3}));

  // An empty text is the way to erase a message: it blanks all 80 columns and leaves 15 on 0
  // current, whatever colours were set before.
  ShowCentred(s.program(), 14, "");
  EXPECT_EQ(s.Row(14), std::string(80, ' '));
  EXPECT_TRUE(ColoursAre(screen, 14, 1, 80, 15, 0));
  EXPECT_EQ(screen.Colours(), (ColourPair{15, 0}));
}

TEST(BlinkMessage, BlinksCentredAndLeavesLightGreyOnBlack) {
  Scenario s;
  BlinkMessage(s.program(), "ATTENTE REPONSE");
  EXPECT_EQ(Cells(s.screen(), 12, 32, 46), "ATTENTE REPONSE");
  EXPECT_TRUE(ColoursAre(s.screen(), 12, 32, 46, 30, 0));
  // The cells beside the text are 15 on 0, so the row is blanked before the message is written.
  EXPECT_TRUE(ColoursAre(s.screen(), 12, 1, 31, 15, 0));
  EXPECT_EQ(s.screen().Colours(), (ColourPair{7, 0}));

  BlinkMessage(s.program(), "");
  EXPECT_EQ(s.Row(12), std::string(80, ' '));
  EXPECT_EQ(s.screen().Colours(), (ColourPair{7, 0}));
}

TEST(PressAnyKey, EndsOnFOrLowerFOnly) {
  struct Case {
    std::string key;
    bool ends;
  };
  const Case kCases[] = {{"F", true},
                         {"f", true},
                         {" ", false},
                         {"\r", false},
                         {ExtendedKey(scan::kF1), false},
                         {ExtendedKey(scan::kUp), false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    Scenario s;
    s.program().messageColours = {14, 0};
    s.keys().Press(c.key);
    if (c.ends) {
      EXPECT_THROW(PressAnyKey(s.program()), ProgramExit);
      continue;
    }
    // Colours unlike messageColours, so that the last check can tell a switch to the message
    // colours from a return to the earlier ones.
    s.screen().SetColours(3, 5);
    PressAnyKey(s.program());
    const TextScreen& atKey = s.ScreensAtKeys().at(0);
    EXPECT_EQ(Cells(atKey, 22, 29, 50), "APPUYER sur une TOUCHE");
    EXPECT_TRUE(ColoursAre(atKey, 22, 29, 50, 12, 0));
    EXPECT_EQ(Cells(s.screen(), 22, 3, 78), std::string(76, ' '));
    EXPECT_EQ(s.screen().Colours(), (ColourPair{14, 0}));
  }
}

TEST(ClearWorkArea, BlanksRowsFiveToTwentyOneOnly) {
  Scenario s;
  TextScreen& screen = s.screen();
  for (int row = 1; row <= 25; ++row) {
    // The last cell of row 25 is never printed, which is why the rows are compared over 79 columns
    // only.
    screen.Locate(row, 1);
    screen.Print(std::string(row == 25 ? 79 : 80, 'x'));
  }
  ClearWorkArea(s.program());
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    const bool cleared = row >= 5 && row <= 21;
    EXPECT_EQ(s.Row(row).substr(0, 79), std::string(79, cleared ? ' ' : 'x'));
  }
  EXPECT_TRUE(ColoursAre(screen, 5, 1, 80, 14, 0));
  EXPECT_EQ(screen.Colours(), (ColourPair{14, 0}));
}

TEST(Tunes, PlayTheirTonesAndReturnWhenTheLastHasStarted) {
  Scenario s;
  ErrorBeep(s.program());
  // Eight tones of 2 + 1 ticks; the call returns as the last pause starts.
  EXPECT_EQ(s.clock().Now(), (4 * 3 - 1) * kMicrosPerTick);
  // Compared in full, so it has to come before the success tune adds its own tones.
  EXPECT_EQ(s.Tones(), test::ErrorBeepTones());
  SuccessTune(s.program());
  // The second tune waits for the last pause of the first.
  EXPECT_EQ(s.clock().Now(), 12 * kMicrosPerTick + 6 * kMicrosPerTick);
}

TEST(TitleLine, IsSeventyEightCellsWithTheTitleAfterTwelveRules) {
  const std::string line = TitleLine(" PROGRAMMATION EPROM 2 ");
  EXPECT_EQ(TextLength(line), 78u);
  // Decoded first because a rule character takes three bytes in UTF-8, and positions must count
  // cells: 1 space, 12 rules, 23 cells of title, 41 rules and 1 space make 78.
  const std::u32string cells = DecodeUtf8(line);
  EXPECT_EQ(cells.substr(0, 13), U" ────────────");
  EXPECT_EQ(EncodeUtf8(cells.substr(13, 23)), " PROGRAMMATION EPROM 2 ");
  EXPECT_EQ(cells.substr(36), std::u32string(41, U'─') + U" ");
}

}  // namespace
}  // namespace zev
