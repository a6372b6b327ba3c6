/*
 * Runs IdentifyBoard against a simulated board and keyboard, then checks the reply, the version,
 * the screen and the keys left over. Each scenario needs Start() before the call, because the
 * program and its link are reached through it.
 */
#include "console/identify.h"

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::Scenario;

TEST(IdentifyBoard, ResultAndVersionByIdentityAndSwitch) {
  struct Case {
    int model;
    bool switchWrong;
    std::string reply;
    std::string version;
  };
  const Case kCases[] = {{130, false, "O", ""},
                         {131, false, "O", "V2.00"},
                         {130, true, "N", ""},
                         {131, true, "N", "V2.00"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.model * 10 + c.switchWrong);
    sim::BoardConfig config;
    config.model = c.model;
    config.switchWrong = c.switchWrong;
    Scenario s(config);
    s.Start();
    // Cleared so that a version found afterwards was set by this call.
    s.program().boardVersion.clear();
    s.keys().Press(" ");
    IdentifyBoard(s.program());
    EXPECT_EQ(s.program().boardReply, c.reply);
    EXPECT_EQ(s.program().boardVersion, c.version);
    EXPECT_EQ(Cells(s.screen(), 25, 3, 14), "ZEV130 V2.00");
    // One key was queued: a wrong switch uses it up (0 left), while a good identification leaves
    // it waiting (1 left).
    EXPECT_EQ(s.keys().KeysLeft(), c.switchWrong ? 0u : 1u);
  }
}

TEST(IdentifyBoard, LeftoversAreDiscardedBeforeAsking) {
  Scenario s;
  s.Start();
  // Had this been taken as the identity, the version could become "V2.00", as for model 131 above.
  s.line().Inject("ZEV131 V2.00");
  IdentifyBoard(s.program());
  EXPECT_EQ(s.program().boardReply, "O");
  EXPECT_EQ(s.program().boardVersion, "");
}

TEST(IdentifyBoard, AKeyWhileTheIdentityIsAwaitedGivesTheCableHint) {
  sim::BoardConfig config;
  config.faults.silentAfter = "S";
  Scenario s(config);
  s.Start();
  // The first key ends the wait and the second dismisses the hint, so the hint is the screen at
  // index 1.
  s.keys().Type("  ");
  IdentifyBoard(s.program());
  EXPECT_EQ(s.program().boardReply, "N");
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
