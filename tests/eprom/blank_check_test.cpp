/*
 * Runs the blank check screen against a simulated board and compares what was sent, what the
 * screen shows, which tones were played and how the run ended. BlankRun prepares the scenario with
 * its keys, and Run then performs one check on the chosen target. The tests go from the board's
 * ordinary verdicts to a wait broken off by a key, a wrong echo that ends the program, and an
 * unknown result character that returns without a message. Scripted keys matter throughout: their
 * number must match the prompts and interruptions a case expects.
 */
#include "eprom/blank_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/eprom/eprom_test_support.h"

namespace zev::test {
namespace {

using sim::EpromType;

// Counts bytes, one to a cell, so it suits the unaccented texts used here. Text beyond 80 bytes
// would be cut.
std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// Columns count from 1: column 4 puts three blanks before the text. An empty text gives a wholly
// blank row at whatever column, which the cases without a row 4 rely on.
std::string At(int column, std::string_view text) {
  return Padded(std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text));
}

// Rules behind the title: up to 77 cells in all.
const std::string kTitleEpr1 = TitleRow(" TEST VIRGINITE EPROM1 ", 41);
const std::string kTitleEpr2 = TitleRow(" TEST VIRGINITE EPROM2 ", 41);
// MACH130 is one character longer than EPROM1, so the rule count drops from 41 to 40 and the row
// stays 78 cells long.
const std::string kTitleMach = TitleRow(" TEST VIRGINITE MACH130 ", 40);

struct BlankRun {
  // The scenario is started here but the check is not, which leaves room for a test to cut the
  // line or rewrite a reply before it calls Run.
  BlankRun(sim::BoardConfig config, std::string_view keys) : s(std::move(config)) {
    s.keys().Type(keys);
    s.Start();
  }
  // The cast holds only while engine::Device has the values 0, 1 and 2 in this order. An empty
  // return means BlankCheck came back to its caller; a number is the status with which it ended
  // the program.
  std::optional<int> Run(int kind) {
    // Kinds as the menu numbers them: 1 EPR1, 2 EPR2, 3 the MACH.
    const auto target = static_cast<engine::Device>(kind - 1);
    return ExitStatusOf([this, target] { BlankCheck(s.program(), target); });
  }
  const TextScreen& LastPrompt() const { return LastKeyScreen(s); }

  Scenario s;
};

TEST(BlankCheck, ShowsTheBoardsVerdict) {
  struct Case {
    const char* name;
    int kind;
    sim::BoardConfig config;
    std::string sent;
    // A reference is enough, since the titles are constants of the namespace and outlive the
    // table.
    const std::string& title;
    std::string row4;
    std::string message;
    int column;
    int fg;  // of the message
    std::string row14;
    // Chooses between the success tune and the error beep; the test also requires that the other
    // one was not played.
    bool success;
  };
  auto board = [](auto change) {
    sim::BoardConfig config;
    change(config);
    return config;
  };
  // Sixteen 0xFF bytes fill addresses 0000 to 000F, so the first programmed byte is at 16, shown
  // on row 14 as &H0010.
  const std::string programmedAt10 = std::string(16, '\xFF') + '\0';
  const Case kCases[] = {
      {"EPR2 blank 27C256", 2, board([](auto& c) { c.epr2 = sim::BlankEprom(EpromType::k27C256); }),
       "V2", kTitleEpr2, "EPROM type 27C256", " ** EPROM VIERGE ** ", 30, 10, "", true},
      {"EPR1 blank 27C128", 1, board([](auto& c) { c.epr1 = sim::BlankEprom(EpromType::k27C128); }),
       "V1", kTitleEpr1, "EPROM type 27C128", " ** EPROM VIERGE ** ", 30, 10, "", true},
      {"EPR1 27C64 programmed from 0010", 1,
       board([&](auto& c) { c.epr1 = sim::EpromFromBytes(EpromType::k27C64, programmedAt10); }),
       "V1", kTitleEpr1, "EPROM type 27C64", " ** EPROM DEJA PROGRAMME ** ", 26, 30,
       "ADRESSE:&H0010", false},
      {"EPR2 27C64 programmed from 0000", 2,
       board([](auto& c) { c.epr2 = sim::PatternEprom(EpromType::k27C64); }), "V2", kTitleEpr2,
       "EPROM type 27C64", " ** EPROM DEJA PROGRAMME ** ", 26, 30, "ADRESSE:&H0000", false},
      {"EPR1 switch wrong", 1, board([](auto& c) {
         c.epr1 = sim::BlankEprom(EpromType::k27C64);
         c.switchWrong = true;
       }),
       "V1", kTitleEpr1, "", "** MAUVAISE POSITION INTERRUPTEUR EPROM **", 19, 30, "", false},
      {"EPR2 type X", 2, board([](auto& c) {
         c.epr2 = sim::BlankEprom(EpromType::k27C64);
         // A type character outside the known ones leaves row 4 blank, yet the verdict on the
         // contents is still shown.
         c.faults.typeCharacter = 'X';
       }),
       "V2", kTitleEpr2, "", " ** EPROM VIERGE ** ", 30, 10, "", true},
      {"MACH blank", 3, sim::BoardConfig{}, "VM", kTitleMach, "", " ** MACH VIERGE **", 31, 10, "",
       true},
      {"MACH programmed", 3, board([](auto& c) { c.mach = sim::ZeroMach(); }), "VM", kTitleMach, "",
       "** MACH DEJA PROGRAMME **", 28, 30, "", false},
      {"MACH switch wrong", 3, board([](auto& c) { c.switchWrong = true; }), "VM", kTitleMach, "",
       "** MAUVAISE POSITION INTERRUPTEUR EPROM **", 19, 30, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // One key for the final prompt. None may be left at the end, so a prompt that failed to appear
    // would be noticed.
    BlankRun run(c.config, " ");
    ASSERT_EQ(run.Run(c.kind), std::nullopt);

    EXPECT_EQ(run.s.line().Sent(), c.sent);
    const TextScreen& screen = run.LastPrompt();
    // With 78 cells of title, the two blanks added below complete the 80 cells compared.
    ASSERT_EQ(TextLength(c.title), 78u);
    EXPECT_EQ(Cells(screen, 2, 1, 80), c.title + "  ");
    EXPECT_TRUE(ColoursAre(screen, 2, 1, 78, 15, 1));
    EXPECT_EQ(Cells(screen, 4, 1, 80), At(4, c.row4));
    if (!c.row4.empty()) {
      // The last column is 3 plus the length: "EPROM type 27C256" has 17 characters and covers
      // columns 4 to 20.
      EXPECT_TRUE(ColoursAre(screen, 4, 4, 3 + static_cast<int>(c.row4.size()), 10, 0));
    }
    EXPECT_EQ(Cells(screen, 12, 1, 80), At(c.column, c.message));
    // " ** EPROM VIERGE ** " has 20 characters, so from column 30 it ends at 49.
    const int last = c.column + static_cast<int>(c.message.size()) - 1;
    EXPECT_TRUE(ColoursAre(screen, 12, c.column, last, c.fg, 0));
    if (c.row14.empty()) {
      EXPECT_EQ(Cells(screen, 14, 1, 80), Padded(""));
    } else {
      EXPECT_EQ(Cells(screen, 14, 1, 80), At(33, c.row14));
      EXPECT_TRUE(ColoursAre(screen, 14, 33, 46, 7, 0));
    }
    EXPECT_EQ(Played(run.s.Tones(), SuccessTuneTones()), c.success);
    EXPECT_EQ(Played(run.s.Tones(), ErrorBeepTones()), !c.success);
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

TEST(BlankCheck, KeyDuringAWaitInterrupts) {
  struct Case {
    const char* name;
    int kind;
    bool cutLine;
    // What the board has received when it gives its last answer: after "V" it still echoes the V,
    // but the 2 that follows gets nothing.
    const char* silentAfter;
    std::string sent;
  };
  const Case kCases[] = {
      {"waiting for V", 1, true, "", "V"},
      {"waiting for the echo of 2", 2, false, "V", "V2"},
      {"waiting for the EPROM type", 1, false, "V1", "V1"},
      {"waiting for the MACH result", 3, false, "VM", "VM"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.epr1 = sim::BlankEprom(EpromType::k27C64);
    config.epr2 = sim::BlankEprom(EpromType::k27C64);
    config.faults.silentAfter = c.silentAfter;
    // The first key abandons the wait, the second answers the prompt.
    BlankRun run(std::move(config), "kk");
    // Cut before Run, so even the first V gets no reply; the line still records it as sent.
    run.s.line().cut = c.cutLine;
    ASSERT_EQ(run.Run(c.kind), std::nullopt);

    EXPECT_EQ(run.s.line().Sent(), c.sent);
    const TextScreen& screen = run.LastPrompt();
    EXPECT_EQ(Cells(screen, 12, 1, 80), At(29, "DEMANDE D'INTERRUPTION"));
    EXPECT_TRUE(ColoursAre(screen, 12, 29, 50, 30, 0));
    EXPECT_EQ(Cells(screen, 4, 1, 80), Padded(""));
    // An interruption is no verdict on the chip, so neither the tune nor the beep is due.
    EXPECT_TRUE(run.s.Tones().empty());
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

TEST(BlankCheck, WrongEchoAsksForAResetAndEndsTheProgram) {
  struct Case {
    const char* command;
    char answer;
    int kind;
    std::string sent;
  };
  const Case kCases[] = {
      {"V", 'X', 1, "V"},
      {"V1", '2', 1, "V1"},
      {"V2", '1', 2, "V2"},
      {"VM", 'V', 3, "VM"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " answered " + c.answer);
    sim::BoardConfig config;
    config.epr1 = sim::BlankEprom(EpromType::k27C64);
    config.epr2 = sim::BlankEprom(EpromType::k27C64);
    // The key is the whole command so far, not its last character: "V1" spoils the echo of the 1
    // and leaves that of the V correct.
    config.faults.wrongEcho[c.command] = c.answer;
    BlankRun run(std::move(config), " ");
    // Status 0, not an empty result: the program ends after the one prompt instead of going back
    // to the menu.
    EXPECT_EQ(run.Run(c.kind), 0);

    EXPECT_EQ(run.s.line().Sent(), c.sent);
    ASSERT_EQ(run.s.ScreensAtKeys().size(), 1u);
    const TextScreen& screen = run.LastPrompt();
    EXPECT_EQ(Cells(screen, 12, 1, 80), At(20, "faire un RESET et relancer le programme"));
    EXPECT_TRUE(ColoursAre(screen, 12, 20, 58, 30, 0));
    EXPECT_EQ(Cells(screen, 22, 29, 50), "APPUYER sur une TOUCHE");
  }
}

TEST(BlankCheck, AnotherResultCharacterReturnsAtOnce) {
  struct Case {
    const char* name;
    int kind;
    int nthO;  // the board's "O" that arrives as "Z"
  };
  // EPR1 answers V, 1, the type 1 and then its first O; the MACH answers V, M and O.
  const Case kCases[] = {{"EPROM", 1, 1}, {"MACH", 3, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.epr1 = sim::BlankEprom(EpromType::k27C64);
    BlankRun run(std::move(config), "");
    // Comes after the constructor because the rewriting link is put in place by reopening a
    // scenario that has been started.
    RewriteReply(run.s, 'O', c.nthO, 'Z');
    // No key is scripted: a prompt would fail the run.
    ASSERT_EQ(run.Run(c.kind), std::nullopt);
    EXPECT_TRUE(run.s.ScreensAtKeys().empty());
    EXPECT_TRUE(run.s.Tones().empty());
    // Read from the live screen, since without a prompt there is no screen kept from a key wait.
    EXPECT_EQ(run.s.Row(12), Padded(""));
  }
}

}  // namespace
}  // namespace zev::test
