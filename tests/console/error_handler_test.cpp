/*
 * Checks how a runtime error is shown and where the program goes on afterwards. Some tests call
 * ErrorHandler directly and look at its message, beeps and returned entry point. Others let an
 * operation throw inside a full run, then judge the way back by what was sent on the line or drawn
 * on the screen. Key scripts depend on the error: most errors wait for a key after the message,
 * while kFileAlreadyOpen does not.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "console/console.h"
#include "console/main_loop.h"
#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::ColoursAre;
using test::Scenario;

TEST(ErrorHandler, MessageColumnColoursAndEntryByNumber) {
  struct Case {
    ErrorNumber number;
    std::string text;  // on row 12 at the key prompt, empty: none
    int column;
    int fg, bg;
    bool titleCleared;
    EntryPoint entry;
  };
  // Columns follow the centring rule, the spaces around the text included: 39 cells give 20.5 and
  // so column 20, 17 cells give 31.5 and so column 32.
  const Case kCases[] = {
      {ErrorNumber::kOutOfStringSpace, " ESPACE POUR CHAINES SATUREE   ERR: 14 ", 20, 30, 0, true,
       EntryPoint::kReturnToMenu},
      {ErrorNumber::kBadFileName, " NOM DE FICHIER INCORRECT  ERR: 64 ", 22, 30, 0, true,
       EntryPoint::kReturnToMenu},
      {ErrorNumber::kBadFileNameOrNumber, " ERREUR TYPE:  52 ", 31, 7, 1, true,
       EntryPoint::kReturnToMenu},
      {ErrorNumber::kFileNotFound, " FICHIER INTROUVABLE ...", 28, 14, 0, false,
       EntryPoint::kRedrawMenu},
      {ErrorNumber::kDeviceIoError, " ERREUR TYPE:  57 ", 31, 14, 0, true,
       EntryPoint::kReturnToMenu},
      {ErrorNumber::kDeviceTimeout, " ERREUR TYPE:  24 ", 31, 14, 0, true,
       EntryPoint::kReturnToMenu},
      {ErrorNumber::kDiskFull, " ERREUR TYPE:  61 ", 31, 14, 0, true, EntryPoint::kReturnToMenu},
      {ErrorNumber::kIllegalFunctionCall, " ERREUR TYPE:  5 ", 32, 14, 0, true,
       EntryPoint::kReturnToMenu},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.number));
    Scenario s;
    s.Start();
    s.screen().Locate(2, 1);
    s.screen().Print("TITLE");
    // Row 2 lies outside this band, so the title goes only if the handler clears beyond it.
    s.screen().SetViewBand(4, 22);
    // Any key but F would do here; F would end the program instead of returning an entry point.
    s.keys().Press(" ");
    EXPECT_EQ(ErrorHandler(s.program(), c.number), c.entry);
    const TextScreen& atKey = s.ScreensAtKeys().at(0);
    const int last = c.column + static_cast<int>(TextLength(c.text)) - 1;
    EXPECT_EQ(Cells(atKey, 12, c.column, last), c.text);
    EXPECT_TRUE(ColoursAre(atKey, 12, c.column, last, c.fg, c.bg));
    EXPECT_EQ(Cells(atKey, 2, 1, 5), c.titleCleared ? "     " : "TITLE");
    // The error beep sounds for every number in the table, and a missing file adds a tune of its
    // own.
    EXPECT_TRUE(test::Played(s.Tones(), test::ErrorBeepTones()));
    EXPECT_EQ(test::Played(s.Tones(), test::NotFoundBeepTones()),
              c.number == ErrorNumber::kFileNotFound);
  }
}

TEST(ErrorHandler, FileAlreadyOpenOnlyBeepsAndRefreshes) {
  Scenario s;
  s.Start();
  EXPECT_EQ(ErrorHandler(s.program(), ErrorNumber::kFileAlreadyOpen), EntryPoint::kRefreshConsole);
  // No screen was kept, so no key was read: the handler returns without a prompt, and none is
  // queued here.
  EXPECT_TRUE(s.ScreensAtKeys().empty());
  EXPECT_EQ(s.Tones(), test::ErrorBeepTones());
}

TEST(ErrorHandler, FAtItsPromptEndsTheProgram) {
  Scenario s;
  s.Start();
  s.keys().Type("f");
  EXPECT_THROW(ErrorHandler(s.program(), ErrorNumber::kDiskFull), ProgramExit);
}

std::size_t Count(const std::string& sent, char command) {
  return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), command));
}

TEST(ErrorHandler, AFailingOperationContinuesAtItsEntryPoint) {
  struct Case {
    ErrorNumber number;
    std::size_t identifications;  // "S" sent by the end
    std::size_t linkChecks;       // "?" sent by the end
  };
  // 53 redraws the menu only; 55 runs the link check again without the
  // title; the others go all the way back to the title.
  const Case kCases[] = {{ErrorNumber::kFileNotFound, 1, 1},
                         {ErrorNumber::kFileAlreadyOpen, 1, 2},
                         {ErrorNumber::kDiskFull, 2, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.number));
    Scenario s;
    Operations ops;
    ops.eraseMach = [&c](Program&) { throw RuntimeFailure(c.number); };
    // E starts the failing operation and Q quits from the menu. The space between them answers the
    // handler's prompt; error 55 has no prompt, so it gets no space.
    s.keys().Type(c.number == ErrorNumber::kFileAlreadyOpen ? "EQ" : "E Q");
    EXPECT_EQ(s.Run("", ops), 0);
    // One "S" and one "?" belong to the normal start, so only what exceeds 1 was caused by the
    // error.
    EXPECT_EQ(Count(s.line().Sent(), 'S'), c.identifications);
    EXPECT_EQ(Count(s.line().Sent(), '?'), c.linkChecks);
  }
}

TEST(ErrorHandler, RefreshConsoleDrawsTheMenuOnWhiteOnLightCyan) {
  Scenario s;
  Operations ops;
  ops.eraseMach = [](Program&) { throw RuntimeFailure(ErrorNumber::kFileAlreadyOpen); };
  s.keys().Type("EQ");
  EXPECT_EQ(s.Run("", ops), 0);
  // Index 0 is the menu at the E; with no prompt in between, index 1 is the menu drawn again, at
  // the Q.
  const TextScreen& menu = s.ScreensAtKeys().at(1);
  EXPECT_EQ(Cells(menu, 19, 28, 53), "│  [Q]  QUITTER          │");
  EXPECT_TRUE(ColoursAre(menu, 1, 1, 80, 15, 11));
  // The title row stays blank because this way back draws the menu without the title.
  EXPECT_EQ(menu.RowText(2), std::string(80, ' '));
}

}  // namespace
}  // namespace zev
