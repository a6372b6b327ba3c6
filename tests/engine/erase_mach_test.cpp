/*
 * Runs engine::EraseMach against the simulated board. An attempt sends "E", takes one character of
 * any value as the acknowledgement and then reads the result; a bad result is told as
 * kEraseAttemptFailed and the command is sent again, up to four attempts in all. The tests cover
 * the outcomes and the wire, the order of the reply events, and the failures that come from the
 * line or from a wait limit.
 */
#include "engine/erase_mach.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/engine_rig.h"

namespace zev::test {
namespace {

using engine::EventKind;
using engine::FailureKind;
using engine::Step;

TEST(EngineEraseMach, EachBoardBehaviourGivesItsResultAndWire) {
  struct Case {
    const char* name;
    std::function<void(sim::BoardConfig&)> board;
    // Acts on the finished rig, for faults that belong to the line and not to the board's
    // configuration.
    std::function<void(EngineRig&)> line;
    const char* keys;  // pressed once the board has nothing more to say
    const char* sent;
    std::optional<FailureKind> failure;
    // Compared for failures alone; its value in the rows that succeed has no effect.
    Step step;
    int failedAttempts;  // reported before the end
  };
  // A generic lambda, so that it fits both the board and the line column.
  const auto none = [](auto&) {};
  // In the stray byte row the pairs taken are E #, then O E, then # O: two attempts fail and the
  // third finds the O in the result's place, which gives "EEE" and two failed attempts.
  const Case kCases[] = {
      {"erased at once", none, none, "", "E", std::nullopt, Step::kCommand, 0},
      {"erased at the third attempt", [](auto& b) { b.faults.eraseCommandFailures = 2; }, none, "",
       "EEE", std::nullopt, Step::kCommand, 2},
      {"erased at the last attempt", [](auto& b) { b.faults.eraseCommandFailures = 3; }, none, "",
       "EEEE", std::nullopt, Step::kCommand, 3},
      {"never erased", [](auto& b) { b.faults.eraseCommandFailures = 4; }, none, "", "EEEE",
       FailureKind::kNotErased, Step::kCommand, 4},
      {"no fifth attempt", [](auto& b) { b.faults.eraseCommandFailures = 7; }, none, "", "EEEE",
       FailureKind::kNotErased, Step::kCommand, 4},
      {"any acknowledgement", [](auto& b) { b.faults.wrongEcho["E"] = 'Z'; }, none, "", "E",
       std::nullopt, Step::kCommand, 0},
      // Stream E # O E # O ...: each answer is taken one place late.
      {"a stray byte after the acknowledgement",
       [](auto& b) { b.faults.strayByteAfter["E"] = '#'; }, none, "", "EEE", std::nullopt,
       Step::kCommand, 2},
      {"key while the acknowledgement is awaited", none,
       [](EngineRig& r) { r.line().dropped = "E"; }, "k", "E", FailureKind::kInterrupted,
       Step::kCommand, 0},
      {"key while the result is awaited", [](auto& b) { b.faults.silentAfter = "E"; }, none, "k",
       "E", FailureKind::kInterrupted, Step::kReply, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    // The device starts programmed, so that finding it blank at the end proves an erase. It is set
    // before c.board, which may still change the configuration.
    config.mach = sim::PatternMach();
    c.board(config);
    EngineRig rig(config);
    c.line(rig);
    rig.keys().Type(c.keys);

    const auto result = engine::EraseMach(rig.session(), rig.frontEnd());

    EXPECT_EQ(KindOf(result), c.failure);
    if (!result.Ok()) {
      EXPECT_EQ(result.Error().step, c.step);
    }
    EXPECT_EQ(rig.Sent(), c.sent);
    // The fourth failure is told as well, before kNotErased is returned: four events, not three.
    EXPECT_EQ(rig.frontEnd().Of(EventKind::kEraseAttemptFailed).size(),
              static_cast<std::size_t>(c.failedAttempts));
    if (result.Ok()) {
      EXPECT_EQ(rig.board().Mach(), sim::BlankMach());
    }
    EXPECT_EQ(rig.keys().KeysLeft(), 0u);
  }
}

TEST(EngineEraseMach, EveryReplyIsAwaitedAndArrives) {
  EngineRig rig;
  ASSERT_TRUE(engine::EraseMach(rig.session(), rig.frontEnd()).Ok());
  // The acknowledgement and the result, each announced and then come.
  const std::vector<Told> expected = {{EventKind::kReplyAwaited},
                                      {EventKind::kReplyArrived},
                                      {EventKind::kReplyAwaited},
                                      {EventKind::kReplyArrived}};
  // Compares the whole record, so an additional event of another kind would fail the test too.
  EXPECT_EQ(rig.frontEnd().told, expected);
}

TEST(EngineEraseMach, LineFaultsAndDeadlinesAreTypedFailures) {
  {
    EngineRig rig;
    rig.line().FailNextRead(ErrorNumber::kDeviceIoError);
    const auto result = engine::EraseMach(rig.session(), rig.frontEnd());
    ASSERT_EQ(KindOf(result), FailureKind::kLineError);
    EXPECT_EQ(result.Error().error, ErrorNumber::kDeviceIoError);
  }
  {
    // A batch front end's deadline: a board that never answers ends the wait.
    sim::BoardConfig config;
    config.faults.silentAfter = "E";
    // The second argument is the session's wait limit, left unset in the other tests. No key is
    // scripted here, so the limit has to end the wait.
    EngineRig rig(config, 5 * kMicrosPerSecond);
    const auto result = engine::EraseMach(rig.session(), rig.frontEnd());
    ASSERT_EQ(KindOf(result), FailureKind::kNoReply);
    EXPECT_EQ(result.Error().step, Step::kReply);
    // The virtual clock shows that the wait lasted the full limit and ended within a second after
    // it.
    EXPECT_GE(rig.clock().Now(), 5 * kMicrosPerSecond);
    EXPECT_LT(rig.clock().Now(), 6 * kMicrosPerSecond);
  }
}

}  // namespace
}  // namespace zev::test
