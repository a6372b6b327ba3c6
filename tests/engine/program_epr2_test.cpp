/*
 * Runs the programming of the EPR2 socket against a simulated board and compares the returned
 * result, the bytes the host sent and what the EPROM holds afterwards. A test first sets up a
 * board configuration, builds a rig from it, calls ProgramEpr2 and then questions the rig. On the
 * wire the host sends "P" and "2", then blocks of 64 bytes, closing a block with "O" when the
 * board's checksum agrees and "N" when it does not. An "N" after an erased block is also how the
 * host backs out once the board is waiting for data.
 */
#include "engine/program_epr2.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/engine_rig.h"
#include "tests/support/epr2_traffic.h"

namespace zev::test {
namespace {

using engine::EventKind;
using engine::FailureKind;
using sim::EpromType;

TEST(EngineProgramEpr2, EachBoardBehaviourGivesItsResultAndWire) {
  // 1000 bytes end inside block 16: it starts at byte 960, so it carries 40 image bytes and 24 of
  // 0xFF, and blocks 17 to 128 are wholly 0xFF.
  const std::string image = Image(1000);
  struct Case {
    const char* name;
    std::function<void(sim::BoardConfig&)> board;
    std::string sent;
    // No value means that the call is expected to succeed.
    std::optional<FailureKind> failure;
    int block;               // of the failure, or the blocks programmed
    std::string algorithms;  // reported, in order
  };
  // Block takes an index from 0 while the faults and results count from 1, so Block(image, 2) is
  // the content of block 3.
  const Case kCases[] = {
      {"a blank 27C64 takes 128 blocks", [](auto&) {}, Traffic(image, 128), std::nullopt, 128, "2"},
      {"the board reports two algorithms", [](auto& b) { b.algorithm = "23"; }, Traffic(image, 128),
       std::nullopt, 128, "23"},
      {"the board fails block 5", [](auto& b) { b.faults.failProgramBlock = 5; }, Traffic(image, 5),
       FailureKind::kBlockFailed, 5, "20"},
      {"the board sums block 3 wrongly", [](auto& b) { b.faults.badChecksumBlock = 3; },
       Traffic(image, 2) + Block(image, 2) + "N", FailureKind::kChecksumRefused, 3, "2"},
      {"lower-case digits", [](auto& b) { b.faults.lowerCaseChecksums = true; },
       "P2" + Block(image, 0) + "N", FailureKind::kChecksumRefused, 1, ""},
      {"not blank", [](auto& b) { b.epr2 = sim::PatternEprom(EpromType::k27C64); }, "P2",
       FailureKind::kNotBlank, 0, ""},
      {"type 7", [](auto& b) { b.faults.typeCharacter = '7'; }, "P2",
       FailureKind::kUnknownEpromType, 0, ""},
      {"wrong echo of P", [](auto& b) { b.faults.wrongEcho["P"] = 'X'; }, "P",
       FailureKind::kWrongEcho, 0, ""},
      {"wrong echo of 2", [](auto& b) { b.faults.wrongEcho["P2"] = 'P'; }, "P2",
       FailureKind::kWrongEcho, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.epr2 = sim::BlankEprom(EpromType::k27C64);
    // Applied after the blank 27C64 is in place, so that a case can replace the EPROM itself, as
    // "not blank" does.
    c.board(config);
    // Taken after the case has changed the configuration; for "not blank" it must hold the
    // pattern, not the erased bytes.
    const std::string before = config.epr2.contents;
    EngineRig rig(config);

    const auto result = engine::ProgramEpr2(rig.session(), image, rig.frontEnd());

    EXPECT_EQ(KindOf(result), c.failure);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing over 8 KB of binary data; the
    // count of bytes sent shows how far the dialogue got.
    EXPECT_TRUE(rig.Sent() == c.sent) << rig.Sent().size() << " bytes sent";
    std::string algorithms;
    for (const Told& t : rig.frontEnd().Of(EventKind::kAlgorithm)) algorithms += t.character;
    EXPECT_EQ(algorithms, c.algorithms);
    if (result.Ok()) {
      EXPECT_EQ(result.Value().blocksProgrammed, c.block);
      // Must stop the test on null, as the next check reads through the pointer.
      ASSERT_NE(result.Value().type, nullptr);
      EXPECT_EQ(result.Value().type->name, "27C64");
      std::string expected = image;
      expected.resize(8192, '\xFF');
      EXPECT_TRUE(rig.board().Epr2().contents == expected);
    } else {
      EXPECT_EQ(result.Error().block, c.block);
      // Blocks before the failing one are programmed; none from it on.
      const std::size_t kept = c.block > 1 ? 64 * static_cast<std::size_t>(c.block - 1) : 0;
      // For a failure at block 5, kept is 64 x 4 = 256, so bytes from 256 on must be unchanged.
      // Blocks 0 and 1 give 0, which compares the whole EPROM.
      EXPECT_TRUE(rig.board().Epr2().contents.substr(kept) == before.substr(kept));
    }
  }
}

TEST(EngineProgramEpr2, TheWrongSwitchWordInPlaceOfATypeIsSaidAsSuch) {
  struct Case {
    char type;
    bool wrongSwitch;
  };
  for (const Case& c : {Case{'0', true}, Case{'7', false}}) {
    SCOPED_TRACE(c.type);
    sim::BoardConfig config;
    config.epr2 = sim::BlankEprom(EpromType::k27C64);
    config.faults.typeCharacter = c.type;
    EngineRig rig(config);

    const auto result = engine::ProgramEpr2(rig.session(), Image(1000), rig.frontEnd());

    // Both characters end in the same failure kind; only the wrongSwitch flag tells the '0' of a
    // wrong switch from a type that is merely unknown.
    ASSERT_EQ(KindOf(result), FailureKind::kUnknownEpromType);
    EXPECT_EQ(result.Error().received, std::string(1, c.type));
    EXPECT_EQ(result.Error().wrongSwitch, c.wrongSwitch);
  }
}

TEST(EngineProgramEpr2, ProgressIsToldBeforeEachBlockGoes) {
  EngineRig rig([] {
    sim::BoardConfig config;
    config.epr2 = sim::BlankEprom(EpromType::k27C64);
    return config;
  }());
  ASSERT_TRUE(engine::ProgramEpr2(rig.session(), "", rig.frontEnd()).Ok());
  const std::vector<Told> blocks = rig.frontEnd().Of(EventKind::kBlock);
  ASSERT_EQ(blocks.size(), 128u);
  EXPECT_EQ(blocks.front().number, 1);
  EXPECT_EQ(blocks.back().number, 128);
  EXPECT_EQ(blocks.back().total, 128);
  // The lower-case fault's case: an empty image's first block sums to 3FC0.
  EXPECT_EQ(rig.Sent().substr(2, 65), std::string(64, '\xFF') + "O");
}

TEST(EngineProgramEpr2, AnImageTooLargeForTheEpromIsCutOrRefusedAsAsked) {
  // 16 KiB on a 27C64: byte 9000 would be lost.
  std::string image(16384, '\xFF');
  image.replace(0, 1000, Image(1000));
  // The only byte past 8191 that is not 0xFF, so it alone decides whether the image counts as too
  // large.
  image[9000] = '\x5A';
  sim::BoardConfig config;
  config.epr2 = sim::BlankEprom(EpromType::k27C64);

  {
    SCOPED_TRACE("refused");
    EngineRig rig(config);
    const auto result =
        engine::ProgramEpr2(rig.session(), image, rig.frontEnd(), engine::Oversize::kRefuse);
    ASSERT_EQ(KindOf(result), FailureKind::kImageTooLarge);
    // The failure names the offset in the image of the byte that would be lost, not an address in
    // the EPROM.
    EXPECT_EQ(result.Error().cell, 9000u);
    // An erased block answered "N": the board is back to idle and holds no byte of the image.
    EXPECT_TRUE(rig.Sent() == "P2" + std::string(64, '\xFF') + "N");
    EXPECT_TRUE(rig.board().Idle());
    EXPECT_TRUE(rig.board().Epr2().contents == std::string(8192, '\xFF'));
  }
  {
    SCOPED_TRACE("cut");
    EngineRig rig(config);
    // Without the Oversize argument the image is cut: its first 8192 bytes are programmed and the
    // call succeeds.
    ASSERT_TRUE(engine::ProgramEpr2(rig.session(), image, rig.frontEnd()).Ok());
    EXPECT_TRUE(rig.board().Epr2().contents == image.substr(0, 8192));
  }
  {
    SCOPED_TRACE("refused, but only erased bytes lie past the end");
    // Has to come after the "refused" case, which needs the 0x5A still in place. Size alone is no
    // ground for refusal: with this byte erased too, cutting loses nothing.
    image[9000] = '\xFF';
    EngineRig rig(config);
    ASSERT_TRUE(
        engine::ProgramEpr2(rig.session(), image, rig.frontEnd(), engine::Oversize::kRefuse).Ok());
    EXPECT_TRUE(rig.board().Epr2().contents == image.substr(0, 8192));
  }
}

TEST(EngineProgramEpr2, AnotherEpromTypeThanTheOneRequiredIsRefusedBeforeAnyBlock) {
  sim::BoardConfig config;
  config.epr2 = sim::BlankEprom(EpromType::k27C128);
  // The qualified name is needed because the using declaration above makes a plain EpromType mean
  // the simulator's type, not the engine's table entry.
  const zev::EpromType* k27C64 = &kEpromTypes[0];
  {
    SCOPED_TRACE("another type");
    EngineRig rig(config);
    const auto result = engine::ProgramEpr2(rig.session(), Image(1000), rig.frontEnd(),
                                            engine::Oversize::kRefuse, k27C64);
    // The 1000-byte image would fit a 27C64 and a 27C128 alike, so the required type alone causes
    // this refusal.
    ASSERT_EQ(KindOf(result), FailureKind::kWrongEpromType);
    // As for an image too large: an erased block answered "N", the EPROM untouched.
    EXPECT_TRUE(rig.Sent() == "P2" + std::string(64, '\xFF') + "N");
    EXPECT_TRUE(rig.board().Idle());
    EXPECT_TRUE(rig.board().Epr2().contents == std::string(16384, '\xFF'));
  }
  {
    SCOPED_TRACE("the type required");
    EngineRig rig(config);
    ASSERT_TRUE(engine::ProgramEpr2(rig.session(), Image(1000), rig.frontEnd(),
                                    engine::Oversize::kRefuse, &kEpromTypes[1])
                    .Ok());
    EXPECT_TRUE(rig.board().Epr2().contents.substr(0, 1000) == Image(1000));
  }
}

}  // namespace
}  // namespace zev::test
