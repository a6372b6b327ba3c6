/*
 * Programs a simulated MACH device through ProgramMach on both board models and checks the result,
 * the bytes sent, the events told and the device's final values. The host opens with "P" and a
 * second letter, waits out the erase and the switch change, sends blocks of 72 bytes with one
 * answer each, and then reads everything back with "L" and "M" to compare it with the image.
 * Images come from ImageOf, which lays the same device values out as either model needs them. The
 * parameterised tests run once per model, and the last test covers a block that only a 130 board
 * is made to ask for.
 */
#include "engine/program_mach.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/engine_rig.h"
#include "tests/engine/mach_image_of.h"

namespace zev::test {
namespace {

using engine::EventKind;
using engine::FailureKind;

class EngineProgramMach : public ::testing::TestWithParam<int> {
 protected:
  bool Is131() const { return GetParam() == 131; }
  BoardModel Model() const { return Is131() ? BoardModel::k131 : BoardModel::k130; }
};

TEST_P(EngineProgramMach, EachBoardBehaviourGivesItsResultAndWire) {
  struct Case {
    const char* name;
    std::function<void(sim::BoardConfig&)> board;
    MachProtection protection;
    // The two columns differ in one case, another answer to "M": a 130 board's run ends with a
    // wrong echo, while the same fault leaves a 131 board's run successful.
    std::optional<FailureKind> failure;  // on a 130 board
    std::optional<FailureKind> failure131;
    const char* opening;  // the first two bytes sent
    int block = 0;        // of a block failure
    std::size_t cell = 0;
  };
  const auto none = [](auto&) {};
  const Case kCases[] = {
      {"programs and reads back", none, MachProtection::kClear, std::nullopt, std::nullopt, "PM"},
      {"protection asked", none, MachProtection::kSet, std::nullopt, std::nullopt, "PM"},
      {"wrong echo of P", [](auto& b) { b.faults.wrongEcho["P"] = 'X'; }, MachProtection::kClear,
       FailureKind::kWrongEcho, FailureKind::kWrongEcho, "P"},
      {"another answer to M", [](auto& b) { b.faults.wrongEcho["PM"] = 'X'; },
       MachProtection::kClear, FailureKind::kWrongEcho, std::nullopt, "PM"},
      {"block 5 summed wrongly", [](auto& b) { b.faults.badChecksumBlock = 5; },
       MachProtection::kClear, FailureKind::kChecksumRefused, FailureKind::kChecksumRefused, "PM",
       5},
      {"a stray reply after block 3",
       [](auto& b) {
         b.faults.strayReplyAfterBlock = 3;
         b.faults.strayReply = '?';
       },
       MachProtection::kClear, FailureKind::kDialogueProblem, FailureKind::kDialogueProblem, "PM",
       3},
      {"a wrong value read back", [](auto& b) { b.faults.wrongVerifyPosition = 100; },
       MachProtection::kClear, FailureKind::kVerificationMismatch,
       FailureKind::kVerificationMismatch, "PM", 0, 100},
      {"a wrong final sum", [](auto& b) { b.faults.wrongFinalChecksum = true; },
       MachProtection::kClear, FailureKind::kFinalChecksumDiffers,
       FailureKind::kFinalChecksumDiffers, "PM"},
      {"wrong echo of L", [](auto& b) { b.faults.wrongEcho["L"] = 'X'; }, MachProtection::kClear,
       FailureKind::kWrongEcho, FailureKind::kWrongEcho, "PM"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.model = GetParam();
    // Starts from zeros, so the pattern found afterwards can only have come from the programming.
    config.mach = sim::ZeroMach();
    c.board(config);
    EngineRig rig(config);
    const auto image = ImageOf(sim::PatternMach(), Model());

    const auto result =
        engine::ProgramMach(rig.session(), *image, Model(), c.protection, rig.frontEnd());

    const std::optional<FailureKind> failure = Is131() ? c.failure131 : c.failure;
    EXPECT_EQ(KindOf(result), failure);
    // Protection changes the second letter to "R" on a 131 board only. A 130 board asked for
    // protection still gets "PM", and its device is expected to end unprotected.
    const std::string opening = Is131() && c.protection == MachProtection::kSet ? "PR" : c.opening;
    // substr stops at the end of the string, so a run that ended after one byte compares as "P".
    EXPECT_EQ(rig.Sent().substr(0, 2), opening);
    if (result.Ok()) {
      EXPECT_EQ(rig.board().Mach(), sim::PatternMach());
      EXPECT_EQ(rig.board().MachProtected(), Is131() && c.protection == MachProtection::kSet);
      // 274 periods of 0..15 and 3+10+1+8+15+6+13+4: 32940 = 0x80AC.
      EXPECT_EQ(result.Value().checksum, "80AC");
      // 61 blocks of 72 make the device's 4392 values.
      EXPECT_EQ(result.Value().blocks, 61);
      // Every block, then "L" and "M".
      EXPECT_EQ(rig.Sent().size(), 2 + 61 * 73 + 2u);
      EXPECT_EQ(rig.Sent().substr(rig.Sent().size() - 2), "LM");
    } else {
      // Cases that name no block or cell expect 0 here, so a failure outside the blocks must not
      // report a leftover number.
      EXPECT_EQ(result.Error().block, c.block);
      EXPECT_EQ(result.Error().cell, c.cell);
    }
  }
}

TEST_P(EngineProgramMach, FailedEraseAttemptsAndTheSwitchReminderAreTold) {
  sim::BoardConfig config;
  config.model = GetParam();
  config.faults.eraseFailures = 2;
  // Long enough for the reminder to be told at least once before the switch is changed; the test
  // leaves open how often.
  config.switchDelay = 5 * kMicrosPerSecond;
  EngineRig rig(config);
  const auto image = ImageOf(sim::BlankMach(), Model());
  ASSERT_TRUE(
      engine::ProgramMach(rig.session(), *image, Model(), MachProtection::kClear, rig.frontEnd())
          .Ok());
  EXPECT_EQ(rig.frontEnd().Of(EventKind::kEraseAttemptFailed).size(), 2u);
  EXPECT_FALSE(rig.frontEnd().Of(EventKind::kSwitchReminder).empty());
  EXPECT_EQ(rig.frontEnd().Of(EventKind::kSwitchWindowLeft).size(), 1u);
  EXPECT_EQ(rig.frontEnd().Of(EventKind::kGoAhead).size(), 1u);
  const std::vector<Told> verifying = rig.frontEnd().Of(EventKind::kVerifying);
  ASSERT_EQ(verifying.size(), 4392u);
  // Positions count from 0, so the last of the 4392 is 4391.
  EXPECT_EQ(verifying.back().number, 4391);
}

TEST_P(EngineProgramMach, KeysEndTheWaitsThatTheyMayEnd) {
  struct Case {
    const char* name;
    Micros keyAt;
    engine::Step step;
    bool endsProgram;
  };
  // The erase takes 20 ms, the go-ahead comes after the switch delay.
  const Case kCases[] = {
      {"during the switch wait", kMicrosPerSecond, engine::Step::kSwitchWait, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.model = GetParam();
    config.switchDelay = 5 * kMicrosPerSecond;
    EngineRig rig(config);
    // One second falls after the erase has ended and before the switch changes at five seconds,
    // which places the key in the switch wait.
    rig.keys().PressAt(c.keyAt, "k");
    const auto image = ImageOf(sim::BlankMach(), Model());
    const auto result =
        engine::ProgramMach(rig.session(), *image, Model(), MachProtection::kClear, rig.frontEnd());
    ASSERT_EQ(KindOf(result), FailureKind::kInterrupted);
    EXPECT_EQ(result.Error().step, c.step);
    EXPECT_EQ(result.Error().endsProgram, c.endsProgram);
    // The wait was ended before the go-ahead, so no block, whole or partial, may have gone out.
    EXPECT_EQ(rig.Sent(), "PM");
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, EngineProgramMach, ::testing::Values(130, 131),
                         [](const ::testing::TestParamInfo<int>& board) {
                           // The suffix becomes part of the test's name, which GoogleTest limits
                           // to letters, digits and underscores and requires to be unique.
                           return "ZEV" + std::to_string(board.param);
                         });

TEST(EngineProgramMach130, A62ndBlockTakesTheCellsBeyondTheLoadedImageAsTheTableHoldsThem) {
  sim::BoardConfig config;
  config.faults.askBlock62 = true;
  EngineRig rig(config);
  auto image = std::make_unique<MachImageTable>();
  // 0x0F suits both kinds of cell in the first 61 blocks: an even cell holds (15 - 15) x 16 + 15
  // for a programming value of 15, and an odd cell holds the 15 read back. Verification therefore
  // passes.
  image->fill(0x0F);
  for (std::size_t cell = 8785; cell <= 8926; ++cell) {
    (*image)[cell] = static_cast<std::uint16_t>(cell % 200);
  }
  (*image)[8784] = 0xFF;  // the padding after the 8784 bytes of a file

  const auto result = engine::ProgramMach(rig.session(), *image, BoardModel::k130,
                                          MachProtection::kClear, rig.frontEnd());

  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(result.Value().blocks, 62);
  std::string block62 = "\xFF";
  // The even cells 8786 to 8926 give 71 bytes, which with the padding byte make up the block's 72.
  // They go out unchanged, although they are not complemented pairs.
  for (std::size_t cell = 8786; cell <= 8926; cell += 2) block62 += static_cast<char>(cell % 200);
  const std::size_t at = 2 + 61 * 73;
  EXPECT_EQ(rig.Sent().substr(at, 72), block62);
  // Taking the rest of the string also proves that nothing follows: block 62 is accepted, then the
  // read-back starts at once.
  EXPECT_EQ(rig.Sent().substr(at + 72), "OLM");
}

}  // namespace
}  // namespace zev::test
