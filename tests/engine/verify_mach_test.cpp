/*
 * Compares the MACH held by a simulated board with an image, once for each of two board models,
 * and looks at how the result reports agreement or failure. A known pattern fills the device, and
 * a table varies either the image or the board's behaviour. A second test then reuses the same
 * session for a blank check, which gets its answer only if the verification took the board's reply
 * to its end.
 */
#include "engine/verify_mach.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/blank_check.h"
#include "tests/engine/engine_rig.h"
#include "tests/engine/mach_image_of.h"

namespace zev::test {
namespace {

using engine::FailureKind;

class EngineVerifyMach : public ::testing::TestWithParam<int> {
 protected:
  bool Is131() const { return GetParam() == 131; }
  BoardModel Model() const { return Is131() ? BoardModel::k131 : BoardModel::k130; }
};

TEST_P(EngineVerifyMach, TheDeviceAgainstTheImageWithoutProgrammingIt) {
  struct Case {
    const char* name;
    std::function<void(sim::BoardConfig&)> board;
    std::vector<std::uint8_t> imageValues;
    // Empty stands for success, so a single comparison with KindOf covers the runs that pass and
    // those that fail.
    std::optional<FailureKind> failure;
    std::size_t cell = 0;
  };
  std::vector<std::uint8_t> oneOff = sim::PatternMach();
  // Adding 3 modulo 16 stays within four bits and cannot give the old value back: 14 becomes 1,
  // not 17.
  oneOff[1207] = static_cast<std::uint8_t>((oneOff[1207] + 3) % 16);
  const Case kCases[] = {
      {"the same values", [](auto&) {}, sim::PatternMach(), std::nullopt},
      {"cell 1207 differs", [](auto&) {}, oneOff, FailureKind::kVerificationMismatch, 1207},
      {"a wrong final sum", [](auto& b) { b.faults.wrongFinalChecksum = true; }, sim::PatternMach(),
       FailureKind::kFinalChecksumDiffers},
      {"wrong echo of M", [](auto& b) { b.faults.wrongEcho["LM"] = 'X'; }, sim::PatternMach(),
       FailureKind::kWrongEcho},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.model = GetParam();
    config.mach = sim::PatternMach();
    c.board(config);
    EngineRig rig(config);
    const auto image = ImageOf(c.imageValues, Model());

    const auto result = engine::VerifyMach(rig.session(), *image, Model(), rig.frontEnd());

    EXPECT_EQ(KindOf(result), c.failure);
    // Only the read-back is asked for: nothing is erased or programmed.
    EXPECT_EQ(rig.Sent(), "LM");
    // The pattern must still be in the device whatever the outcome, including after a mismatch.
    EXPECT_EQ(rig.board().Mach(), sim::PatternMach());
    if (result.Ok()) {
      // As in the programming run's test: the pattern sums to 32940 = 0x80AC.
      EXPECT_EQ(result.Value().checksum, "80AC");
    } else if (c.failure == FailureKind::kVerificationMismatch) {
      EXPECT_EQ(result.Error().cell, c.cell);
      EXPECT_EQ(result.Error().expected, oneOff[1207]);
      EXPECT_EQ(result.Error().read, sim::PatternMach()[1207]);
    }
  }
}

// The read-back goes on past a difference to the board's sum, so the board
// ends idle and the next command is answered; every difference is kept.
TEST_P(EngineVerifyMach, AMismatchHoldsEveryDifferenceAndLeavesTheBoardIdle) {
  std::vector<std::uint8_t> image = sim::PatternMach();
  // Ascending, because the list of differences is compared in order and the first of them is also
  // the failure's own cell, 0.
  const std::vector<std::size_t> cells = {0, 1207, 4391};
  std::vector<engine::Difference> expected;
  for (const std::size_t cell : cells) {
    // Taken before the cell is overwritten: the device keeps the pattern's value, while the
    // changed image supplies the expected one. A 15 wraps to 0, so each chosen cell differs.
    const unsigned read = image[cell];
    image[cell] = static_cast<std::uint8_t>((read + 1) % 16);
    expected.push_back({cell, image[cell], read});
  }
  sim::BoardConfig config;
  config.model = GetParam();
  config.mach = sim::PatternMach();
  EngineRig rig(config);
  const auto result =
      engine::VerifyMach(rig.session(), *ImageOf(image, Model()), Model(), rig.frontEnd());
  ASSERT_EQ(KindOf(result), FailureKind::kVerificationMismatch);
  EXPECT_EQ(result.Error().cell, 0u);
  EXPECT_EQ(result.Error().differences, expected);
  // A board still sending its read-back could not answer this properly. kNotBlank is the right
  // verdict for a device filled with the pattern.
  EXPECT_EQ(KindOf(engine::CheckBlank(rig.session(), engine::Device::kMach, rig.frontEnd())),
            FailureKind::kNotBlank);
  EXPECT_EQ(rig.Sent(), "LMVM");
}

INSTANTIATE_TEST_SUITE_P(Boards, EngineVerifyMach, ::testing::Values(130, 131),
                         [](const ::testing::TestParamInfo<int>& board) {
                           return "ZEV" + std::to_string(board.param);
                         });

}  // namespace
}  // namespace zev::test
