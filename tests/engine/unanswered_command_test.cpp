// A board that leaves a command unanswered past the wait limit: the failure
// names the command, so a front end can say which went unanswered.
#include <gtest/gtest.h>

#include "engine/identify.h"
#include "tests/engine/engine_rig.h"

namespace zev::test {
namespace {

using engine::FailureKind;
using engine::Step;

TEST(EngineUnansweredCommand, TheNoReplyNamesTheCommand) {
  sim::BoardConfig config;
  config.epr2 = sim::BlankEprom(sim::EpromType::k27C64);
  EngineRig rig(config, 5 * kMicrosPerSecond);
  // The board in the middle of an EPROM programming run takes "S" as a byte
  // of the block it collects, and says nothing.
  rig.board().Receive('P', 0);
  rig.board().Receive('2', 0);
  const auto result = engine::Identify(rig.session(), rig.frontEnd());
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error().kind, FailureKind::kNoReply);
  EXPECT_EQ(result.Error().step, Step::kCommand);
  EXPECT_EQ(result.Error().command, 'S');
  EXPECT_GE(rig.clock().Now(), 5 * kMicrosPerSecond);
}

}  // namespace
}  // namespace zev::test
