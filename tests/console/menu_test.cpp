/*
 * Runs the whole console program from its port argument to its exit status, with a simulated board
 * and keys queued beforehand. A screen is recorded at each key read, so index n in ScreensAtKeys
 * is what the operator saw when key n, counted from 0, was taken. A key script must therefore end
 * with one that leaves the program: Q in the menu or F at an identification message. Where an
 * operation itself is not under test, Operations carries stubs that record the call or do nothing.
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

sim::BoardConfig Model(int model) {
  sim::BoardConfig config;
  config.model = model;
  return config;
}

// The screen at the first menu key read.
const TextScreen& MenuScreen(const Scenario& s) {
  // Row 19 holds the quit line, which tells a menu screen from the earlier identification screens.
  // A missing menu is thrown because the ASSERT macros cannot be used in a function that returns a
  // value.
  const TextScreen* menu = s.ScreenWith(19, "[Q]  QUITTER");
  if (menu == nullptr) throw std::logic_error("the menu never waited for a key");
  return *menu;
}

TEST(PortArgument, IsAContiguousPieceOf1234) {
  struct Case {
    std::string_view typed;
    bool accepted;
  };
  // An accepted text is a substring of "1234" once leading blanks are gone. "234" is one, and so
  // is the empty text; "13" skips a digit, "21" is reversed, and "3 " fails because its trailing
  // blank is kept.
  const Case kCases[] = {{"", true},    {"1", true},     {"   1", true}, {"4", true},  {"12", true},
                         {"234", true}, {"1234", true},  {"5", false},   {"0", false}, {"A", false},
                         {"3 ", false}, {"COM2", false}, {"13", false},  {"21", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed));
    EXPECT_EQ(PortArgumentAccepted(NormaliseArgument(c.typed)), c.accepted);
  }
  EXPECT_EQ(NormaliseArgument("  com2 "), "COM2 ");
}

TEST(StartUp, RefusedArgumentShowsTheMessageAndEndsWithStatusZero) {
  for (std::string_view argument : {"5", "0", "a", "3 "}) {
    SCOPED_TRACE(std::string(argument));
    Scenario s;
    s.failOpen = ErrorNumber::kDeviceUnavailable;  // the port must not even be tried
    // One key is enough, since the program ends after the prompt instead of going on to the menu.
    s.keys().Press(" ");
    EXPECT_EQ(s.Run(argument), 0);
    const TextScreen& atKey = s.ScreensAtKeys().at(0);
    EXPECT_EQ(Cells(atKey, 14, 30, 48), "ERREUR DE N° de COM");
    EXPECT_TRUE(ColoursAre(atKey, 14, 30, 48, 15, 0));
    EXPECT_EQ(Cells(atKey, 22, 29, 50), "APPUYER sur une TOUCHE");
    EXPECT_TRUE(test::Played(s.Tones(), test::ErrorBeepTones()));
    EXPECT_TRUE(s.line().Sent().empty());
  }
}

TEST(StartUp, AFailedOpeningIsFatal) {
  Scenario s;
  s.failOpen = ErrorNumber::kDeviceUnavailable;
  // Caught by hand instead of with EXPECT_THROW, so that the error number can be compared too.
  try {
    s.Run("12");
    FAIL() << "no failure";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceUnavailable);
  }
}

TEST(StartUp, AFailureAtTheFirstIdentificationIsFatal) {
  Scenario s;
  // Armed before Run, so the first read of the line fails; the error must leave Run instead of
  // becoming a message on the screen.
  s.line().FailNextRead(ErrorNumber::kDeviceIoError);
  EXPECT_THROW(s.Run(), RuntimeFailure);
}

TEST(TitleScreen, ShowsBannerVersionRuleAndIdentity) {
  Scenario s;
  s.keys().Type("Q");
  EXPECT_EQ(s.Run(), 0);
  const TextScreen& screen = MenuScreen(s);
  // The rule character takes three bytes in UTF-8, so a string of 12 is built by appending, not
  // with the count-and-char constructor.
  const std::string rules12 = [] {
    std::string r;
    for (int i = 0; i < 12; ++i) r += "─";
    return r;
  }();
  // One blank, 12 rules and the 22-character title fill columns 1 to 35.
  EXPECT_EQ(Cells(screen, 2, 1, 35), " " + rules12 + " PROGRAMMATEUR ZEV130 ");
  EXPECT_EQ(Cells(screen, 2, 77, 78), "─ ");
  EXPECT_TRUE(ColoursAre(screen, 2, 1, 78, 15, 1));
  EXPECT_EQ(Cells(screen, 4, 72, 78), " V2.01 ");
  EXPECT_TRUE(ColoursAre(screen, 4, 72, 78, 14, 2));
  EXPECT_EQ(Cells(screen, 23, 1, 2), " ─");
  EXPECT_EQ(Cells(screen, 23, 77, 78), "─ ");
  EXPECT_TRUE(ColoursAre(screen, 23, 1, 78, 15, 1));
  EXPECT_EQ(Cells(screen, 25, 1, 15), "  ZEV130 V2.00 ");
  EXPECT_TRUE(ColoursAre(screen, 25, 3, 14, 11, 7));
  EXPECT_TRUE(ColoursAre(screen, 25, 15, 80, 8, 7));
  EXPECT_TRUE(ColoursAre(screen, 25, 1, 2, 8, 7));
}

TEST(TitleScreen, A131BoardShowsAs130AndSetsTheVersion) {
  Scenario s(Model(131));
  s.keys().Type("Q");
  EXPECT_EQ(s.Run(), 0);
  // The identity row reads the same for both boards, so the model has to be checked in the
  // program's own state.
  EXPECT_EQ(Cells(MenuScreen(s), 25, 3, 14), "ZEV130 V2.00");
  EXPECT_EQ(s.program().boardModel, BoardModel::k131);
}

TEST(Menu, BoxTextsAndHotLetters) {
  Scenario s;
  s.keys().Type("Q");
  EXPECT_EQ(s.Run(), 0);
  const TextScreen& screen = MenuScreen(s);
  const char* const kRows[] = {
      "┌────────────────────────┐", "│  [1]  LECTURE EPR1     │", "│  [2]  LECTURE EPR2     │",
      "│  [3]  LECTURE MACH130  │", "│                        │", "│  [4]  PROGRAMME EPR2   │",
      "│  [5]  PROGRAMME MACH   │", "│                        │", "│  [6]  VIRGINITE EPR1   │",
      "│  [7]  VIRGINITE EPR2   │", "│  [8]  VIRGINITE MACH   │", "│                        │",
      "│  [E]  EFFACE MACH      │", "│  [C]  CONVERTI JED_BIN │", "│  [Q]  QUITTER          │",
      "└────────────────────────┘"};
  // The 16 strings are screen rows 5 to 20, each 26 cells wide in columns 28 to 53; the area left
  // of the box must stay blank.
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i + 5);
    EXPECT_EQ(Cells(screen, i + 5, 28, 53), kRows[i]);
    EXPECT_EQ(Cells(screen, i + 5, 1, 27), std::string(27, ' '));
  }
  struct Hot {
    int row;
    int col;
  };
  // Each entry is the cell of a letter that also works as a key. Text starts at column 36, so L,
  // P, V, E, C and Q stand there; on row 11 the letter is the M of MACH, 10 cells further on at
  // column 46, because P already belongs to row 10.
  const Hot kHot[] = {{7, 36}, {10, 36}, {11, 46}, {14, 36}, {17, 36}, {18, 36}, {19, 36}};
  for (const Hot& hot : kHot) {
    SCOPED_TRACE(hot.row);
    EXPECT_TRUE(ColoursAre(screen, hot.row, hot.col, hot.col, 14, 1));
    EXPECT_TRUE(ColoursAre(screen, hot.row, 28, hot.col - 1, 11, 1));
    EXPECT_TRUE(ColoursAre(screen, hot.row, hot.col + 1, 53, 11, 1));
  }
  EXPECT_TRUE(ColoursAre(screen, 6, 28, 53, 11, 1));
  // Row 21 is where a 131 board gets its protection line; this default 130 board leaves it blank.
  EXPECT_EQ(screen.RowText(21), std::string(80, ' '));
}

TEST(Menu, ProtectionLineOnA131BoardAndRFlipsTheMark) {
  Scenario s(Model(131));
  // Three keys give three screens: before any flip, after R, and after r, which flips the mark
  // back.
  s.keys().Type("RrQ");
  EXPECT_EQ(s.Run(), 0);
  const auto& screens = s.ScreensAtKeys();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(Cells(screens[0], 21, 28, 50), "   [ ]  PROTECTION MACH");
  // The line starts at column 28, which puts the mark at column 32 and the R of PROTECTION at 37.
  // These two cells are highlighted in 14, the rest is 11, and the background is 0 because the
  // line lies below the box.
  EXPECT_TRUE(ColoursAre(screens[0], 21, 28, 31, 11, 0));
  EXPECT_TRUE(ColoursAre(screens[0], 21, 33, 36, 11, 0));
  EXPECT_TRUE(ColoursAre(screens[0], 21, 37, 37, 14, 0));
  EXPECT_TRUE(ColoursAre(screens[0], 21, 38, 50, 11, 0));
  EXPECT_TRUE(ColoursAre(screens[0], 21, 32, 32, 14, 0));
  EXPECT_EQ(Cells(screens[1], 21, 28, 50), "   [X]  PROTECTION MACH");
  EXPECT_EQ(Cells(screens[2], 21, 28, 50), "   [ ]  PROTECTION MACH");
  // Nothing but the mark changes.
  for (int row = 1; row <= 25; ++row) {
    if (row != 21) {
      EXPECT_EQ(screens[0].RowText(row), screens[1].RowText(row)) << row;
    }
  }
  EXPECT_EQ(s.program().machProtection, MachProtection::kClear);
}

TEST(Menu, RIsIgnoredOnA130Board) {
  Scenario s;
  s.keys().Type("RQ");
  EXPECT_EQ(s.Run(), 0);
  // Index 1 is the screen at Q, so it shows the state after R was handled.
  EXPECT_EQ(s.ScreensAtKeys().at(1).RowText(21), std::string(80, ' '));
  EXPECT_EQ(s.program().machProtection, MachProtection::kClear);
}

TEST(Menu, ProtectionSurvivesAnOperation) {
  Scenario s(Model(131));
  Operations ops;
  // An empty stub lets the menu go through its full return path without any erase traffic on the
  // line.
  ops.eraseMach = [](Program&) {};
  s.keys().Type("REQ");
  EXPECT_EQ(s.Run("", ops), 0);
  EXPECT_EQ(Cells(s.ScreensAtKeys().at(2), 21, 28, 50), "   [X]  PROTECTION MACH");
}

// A recorded call to a stub. The kind is the device number from 1, or 0 for operations that take
// no device; key "7", for instance, must give blank with kind 2.
struct Call {
  std::string name;
  int kind = 0;
  bool operator==(const Call&) const = default;
};

TEST(Menu, EveryKeyReachesItsOperationInEitherCase) {
  struct Case {
    std::string key;
    Call call;
  };
  const Case kCases[] = {
      {"1", {"read", 1}},  {"2", {"read", 2}},  {"l", {"read", 2}},  {"L", {"read", 2}},
      {"3", {"read", 3}},  {"4", {"epr2", 0}},  {"p", {"epr2", 0}},  {"5", {"mach", 0}},
      {"m", {"mach", 0}},  {"6", {"blank", 1}}, {"7", {"blank", 2}}, {"v", {"blank", 2}},
      {"8", {"blank", 3}}, {"e", {"erase", 0}}, {"c", {"jedec", 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    std::vector<Call> calls;
    Operations ops;
    ops.readDevice = [&](Program&, engine::Device device) {
      // The enumeration counts from 0 while the menu's numbers count from 1, hence the added 1.
      calls.push_back({"read", static_cast<int>(device) + 1});
    };
    ops.blankCheck = [&](Program&, engine::Device target) {
      calls.push_back({"blank", static_cast<int>(target) + 1});
    };
    ops.programEpr2 = [&](Program&) { calls.push_back({"epr2"}); };
    ops.programMach = [&](Program&) { calls.push_back({"mach"}); };
    ops.eraseMach = [&](Program&) { calls.push_back({"erase"}); };
    ops.convertJedec = [&](Program&) { calls.push_back({"jedec"}); };
    Scenario s;
    s.keys().Press(c.key);
    s.keys().Type("q");
    EXPECT_EQ(s.Run("", ops), 0);
    // Comparing the whole list also catches a key that reaches two operations or runs one twice.
    EXPECT_EQ(calls, std::vector<Call>{c.call});
    // The operation ran on a cleared work area, and the title came back after it.
    EXPECT_EQ(std::count(s.line().Sent().begin(), s.line().Sent().end(), 'S'), 2);
  }
}

TEST(Menu, KeysOutsideTheMenuChangeNothing) {
  Scenario s;
  s.keys().Type("xZ9");
  s.keys().Press(ExtendedKey(scan::kF1));
  s.keys().Type("Q");
  EXPECT_EQ(s.Run(), 0);
  const auto& screens = s.ScreensAtKeys();
  // Four ignored keys and Q make five reads; each later screen must match the first row by row.
  ASSERT_EQ(screens.size(), 5u);
  for (std::size_t i = 1; i < screens.size(); ++i) {
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(screens[i].RowText(row), screens[0].RowText(row));
    }
  }
  EXPECT_TRUE(s.Tones().empty());
}

TEST(Identification, WrongSwitchPositionRepeatsUntilF) {
  sim::BoardConfig config;
  config.switchWrong = true;
  Scenario s(config);
  // The blank answers the first switch message and causes a second identification, which fails the
  // same way; F then ends the program with status 0.
  s.keys().Type(" F");
  EXPECT_EQ(s.Run(), 0);
  const TextScreen& first = s.ScreensAtKeys().at(0);
  EXPECT_EQ(Cells(first, 12, 10, 70),
            " ** ERREUR DE POSITION DES MINI-INTERRUPTEURS DE LA CARTE ** ");
  EXPECT_TRUE(ColoursAre(first, 12, 10, 70, 30, 0));
  EXPECT_EQ(Cells(first, 25, 3, 14), "ZEV130 V2.00");
  // After the first key the board is asked again.
  EXPECT_EQ(std::count(s.line().Sent().begin(), s.line().Sent().end(), 'S'), 2);
  EXPECT_TRUE(test::Played(s.Tones(), test::ErrorBeepTones()));
}

TEST(Identification, NoBoardWaitsWithAttenteReponseAndAKeyBringsTheCableHint) {
  Scenario s;
  s.line().cut = true;
  // The first blank abandons the wait, the second answers the cable hint, the third abandons the
  // next wait, and F ends the run.
  s.keys().Type("   F");
  EXPECT_EQ(s.Run(), 0);
  const auto& screens = s.ScreensAtKeys();
  // The key that abandons the wait is read with ATTENTE REPONSE on row 12.
  EXPECT_EQ(Cells(screens.at(0), 12, 32, 46), "ATTENTE REPONSE");
  EXPECT_EQ(Cells(screens.at(1), 12, 29, 50), "DEMANDE D'INTERRUPTION");
  EXPECT_EQ(Cells(screens.at(1), 14, 8, 73),
            "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET");
  EXPECT_TRUE(ColoursAre(screens.at(1), 14, 8, 73, 7, 0));
  // Then the title screen again, waiting for the board.
  EXPECT_EQ(Cells(screens.at(2), 12, 32, 46), "ATTENTE REPONSE");
  EXPECT_EQ(screens.at(2).RowText(14), std::string(80, ' '));
}

TEST(LinkCheck, AKeyWhileItWaitsShowsTheInterruptionAndStartsOver) {
  Scenario s;
  // Only the link check's command is lost on the line, so the identification still succeeds and
  // the wait under test is the one after it.
  s.line().dropped = "?";
  s.keys().Type("   F");
  EXPECT_EQ(s.Run(), 0);
  const auto& screens = s.ScreensAtKeys();
  EXPECT_EQ(Cells(screens.at(1), 12, 28, 51), " DEMANDE D'INTERRUPTION ");
  EXPECT_EQ(Cells(screens.at(1), 22, 29, 50), "APPUYER sur une TOUCHE");
  // The second S shows that the program went back to the identification instead of only repeating
  // the link check.
  EXPECT_EQ(std::count(s.line().Sent().begin(), s.line().Sent().end(), 'S'), 2);
}

TEST(LinkCheck, LeftoverBytesAreDiscardedBeforeTheMenu) {
  sim::BoardConfig config;
  config.faults.strayByteAfter["?"] = 'x';
  Scenario s(config);
  Operations ops;
  // Starts at a value other than 0, so the test fails if the operation is never reached.
  std::size_t waitingAtOperation = 99;
  ops.eraseMach = [&](Program& p) { waitingAtOperation = p.board.Link().BytesWaiting(); };
  s.keys().Type("EQ");
  EXPECT_EQ(s.Run("", ops), 0);
  EXPECT_EQ(waitingAtOperation, 0u);
}

TEST(Quit, ClearsTheScreenInLightGreyOnBlack) {
  Scenario s;
  s.keys().Type("q");
  EXPECT_EQ(s.Run(), 0);
  // Reads the screen as it stands after Run, not one recorded at a key, since the clearing follows
  // the last key.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.Row(row), std::string(80, ' '));
  EXPECT_TRUE(ColoursAre(s.screen(), 1, 1, 80, 7, 0));
}

}  // namespace
}  // namespace zev
