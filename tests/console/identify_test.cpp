/*
 * Drives the board identification against a simulated board and a scripted keyboard, then checks
 * what it leaves behind: its result, the program's board model, the screen and the keys still
 * unread. Each case starts the Scenario, queues its keys or line bytes, and only then calls
 * IdentifyBoard.
 */
#include "console/identify.h"

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::Scenario;

TEST(IdentifyBoard, ResultAndModelByIdentityAndSwitch) {
  struct Case {
    int model;
    bool switchWrong;
    bool identified;
    BoardModel identifiedAs;
  };
  const Case kCases[] = {{130, false, true, BoardModel::k130},
                         {131, false, true, BoardModel::k131},
                         {130, true, false, BoardModel::k130},
                         {131, true, false, BoardModel::k131}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.model * 10 + c.switchWrong);
    sim::BoardConfig config;
    config.model = c.model;
    config.switchWrong = c.switchWrong;
    Scenario s(config);
    s.Start();
    // Preset to 130, so the 131 rows pass only if the call itself stores the model, even when a
    // wrong switch makes it return false.
    s.program().boardModel = BoardModel::k130;
    s.keys().Press(" ");
    EXPECT_EQ(IdentifyBoard(s.program()), c.identified);
    EXPECT_EQ(s.program().boardModel, c.identifiedAs);
    EXPECT_EQ(Cells(s.screen(), 25, 3, 14), "ZEV130 V2.00");
    // The queued key is used up only by the wrong-switch message; a good identification leaves it.
    EXPECT_EQ(s.keys().KeysLeft(), c.switchWrong ? 0u : 1u);
  }
}

TEST(IdentifyBoard, LeftoversAreDiscardedBeforeAsking) {
  Scenario s;
  s.Start();
  // A complete 131 identity: taken as the answer, it would leave k131 instead of k130.
  s.line().Inject("ZEV131 V2.00");
  EXPECT_TRUE(IdentifyBoard(s.program()));
  EXPECT_EQ(s.program().boardModel, BoardModel::k130);
}

TEST(IdentifyBoard, AKeyWhileTheIdentityIsAwaitedGivesTheCableHint) {
  sim::BoardConfig config;
  config.faults.silentAfter = "S";
  Scenario s(config);
  s.Start();
  s.keys().Type("  ");
  EXPECT_FALSE(IdentifyBoard(s.program()));
  const TextScreen& hint = s.ScreensAtKeys().at(1);
  EXPECT_EQ(Cells(hint, 12, 29, 50), "DEMANDE D'INTERRUPTION");
  EXPECT_EQ(Cells(hint, 14, 8, 73),
            "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET");
  // Both are erased after the key.
  EXPECT_EQ(s.Row(12), std::string(80, ' '));
  EXPECT_EQ(s.Row(14), std::string(80, ' '));
}

}  // namespace
}  // namespace zev
