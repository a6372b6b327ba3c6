/*
 * Runs EraseMach on a simulated board whose faults are set per test, and checks the commands sent,
 * the screen, the tones and the device contents. A run either reports a result or is abandoned by
 * a key during one of its two waits, for the acknowledgement and for the result.
 */
#include "mach/erase_mach.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/mach/mach_test_support.h"

namespace zev::test {
namespace {

// Queues the keys and starts the scenario on construction. The scenario outlives Run() so that
// tests can inspect it afterwards.
struct EraseRun {
  explicit EraseRun(sim::BoardConfig config, std::string_view keys = " ") : s(std::move(config)) {
    s.keys().Type(keys);
    s.Start();
  }
  std::optional<int> Run() {
    return ExitStatusOf([this] { EraseMach(s.program()); });
  }
  Scenario s;
};

TEST(EraseMach, UpToFourAttemptsThenTheResult) {
  struct Case {
    int failures;  // results other than "O" before the board erases
    const char* sent;
    bool erased;
  };
  // The limit lies between 3 and 4 failures: with 3 the fourth "E" succeeds, with 4 the same four
  // are sent in vain, and 7 adds no further tries.
  const Case kCases[] = {
      {0, "E", true}, {2, "EEE", true}, {3, "EEEE", true}, {4, "EEEE", false}, {7, "EEEE", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.failures) + " failed attempts");
    sim::BoardConfig config;
    // Starting from a pattern makes the comparison with BlankMach() below show that the contents
    // changed.
    config.mach = sim::PatternMach();
    config.faults.eraseCommandFailures = c.failures;
    EraseRun run(std::move(config));

    EXPECT_EQ(run.Run(), std::nullopt);

    EXPECT_EQ(run.s.line().Sent(), c.sent);
    const TextScreen& screen = LastKeyScreen(run.s);
    EXPECT_EQ(screen.RowText(2).substr(0, TitleRow(" EFFACEMENT DU MACH130 ", 41).size()),
              TitleRow(" EFFACEMENT DU MACH130 ", 41));
    EXPECT_TRUE(ColoursAre(screen, 2, 1, 78, 15, 1));
    if (c.erased) {
      EXPECT_EQ(Cells(screen, 12, 28, 51), "** Le MACH est EFFACE **");
      EXPECT_TRUE(ColoursAre(screen, 12, 28, 51, 10, 0));
      EXPECT_TRUE(Played(run.s.Tones(), SuccessTuneTones()));
      EXPECT_EQ(run.s.board().Mach(), sim::BlankMach());
    } else {
      EXPECT_EQ(Cells(screen, 12, 27, 52), " ** MACH NON EFFACABLE ** ");
      EXPECT_TRUE(ColoursAre(screen, 12, 27, 52, 30, 0));
      EXPECT_TRUE(Played(run.s.Tones(), ErrorBeepTones()));
      EXPECT_FALSE(Played(run.s.Tones(), SuccessTuneTones()));
    }
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

TEST(EraseMach, AnyAcknowledgementIsTakenAndTheResultAwaited) {
  sim::BoardConfig config;
  // The board acknowledges "E" with another character, which must not count as a failed attempt:
  // "E" is sent just once.
  config.faults.wrongEcho["E"] = 'Z';
  EraseRun run(std::move(config));

  run.Run();

  EXPECT_EQ(run.s.line().Sent(), "E");
  EXPECT_NE(run.s.Row(12).find("** Le MACH est EFFACE **"), std::string::npos);
}

TEST(EraseMach, AKeyDuringEitherWaitEndsWithTheCableHint) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> fault;
  };
  // In the first case "E" is lost on the line, so nothing is acknowledged; in the second it gets
  // through, but the board falls silent before the result.
  const Case kCases[] = {
      {"no acknowledgement", [](Scenario& s) { s.line().dropped = "E"; }},
      {"no result", [](Scenario&) {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.faults.silentAfter = "E";
    // One key ends the wait, the other dismisses the hint.
    EraseRun run(std::move(config), "  ");
    c.fault(run.s);

    EXPECT_EQ(run.Run(), std::nullopt);

    // A key gives up at once, without using the remaining attempts.
    EXPECT_EQ(run.s.line().Sent(), "E");
    const TextScreen& hint = LastKeyScreen(run.s);
    EXPECT_NE(
        hint.RowText(14).find("VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET"),
        std::string::npos);
    EXPECT_FALSE(Played(run.s.Tones(), ErrorBeepTones()));
    // The hint is taken away after its key.
    EXPECT_EQ(run.s.Row(14), std::string(80, ' '));
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

}  // namespace
}  // namespace zev::test
