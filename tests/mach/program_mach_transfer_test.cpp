// The console's MACH programming through its transfer and verification.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "mach/program_mach.h"
#include "tests/mach/mach_test_support.h"

namespace zev::test {
namespace {

// The transfer and verification of an erased-device image against boards
// that go wrong in one place each.
class TransferFault : public ::testing::TestWithParam<int> {
 protected:
  // Every value 13: the block sums have hexadecimal letters (130: 72 x 0x2D
  // = 0x0CA8; 131: 72 x 0x0D = 0x03A8), so the case of the digits matters.
  static constexpr std::uint8_t kValue = 13;
  std::string File() const { return UniformImageFile(GetParam(), kValue); }
  // The 72 bytes of one block as they cross the line, without the closing O.
  std::string Block() const { return std::string(72, GetParam() == 131 ? '\x0D' : '\x2D'); }
};

// Each case puts one fault into an otherwise good run and checks the message, the beep and the
// exact bytes sent, which show how far the console went.
TEST_P(TransferFault, EachFailureEndsWithItsMessage) {
  const int model = GetParam();
  struct Case {
    const char* name;
    std::function<void(sim::BoardConfig&)> fault;
    const char* keys;
    int messageRow;
    std::string message;
    bool errorBeep;
    // What follows PM on the line. An N in place of the O refuses a block's checksum, and a
    // trailing L or LM marks a run that had reached the verification command.
    std::string sentAfterHandshake;
  };
  const std::string block = Block();
  const std::string all61 = AcceptedBlocks(block, 61);
  const Case kCases[] = {
      {"lower-case block checksum", [](auto& c) { c.faults.lowerCaseChecksums = true; }, "\r ", 12,
       " DEFAUT DIALOGUE, faire un RESET et recommencer ", true, block + "N"},
      {"wrong checksum of block 5", [](auto& c) { c.faults.badChecksumBlock = 5; }, "\r ", 12,
       " DEFAUT DIALOGUE, faire un RESET et recommencer ", true,
       AcceptedBlocks(block, 4) + block + "N"},
      {"stray reply after block 3",
       [](auto& c) {
         // The stray reply comes after the host's O for block 3. A "!" would ask for another block
         // and an "O" would end the transfer; "?" is neither, so block 4 must not go out.
         c.faults.strayReplyAfterBlock = 3;
         c.faults.strayReply = '?';
       },
       "\r ", 12, "** PROBLEME DE DIALOGUE **", true, AcceptedBlocks(block, 3)},
      {"wrong echo of L", [](auto& c) { c.faults.wrongEcho["L"] = 'X'; }, "\r ", 14,
       "VERIFIER LES CABLES", false, all61 + "L"},
      {"wrong echo of M after L", [](auto& c) { c.faults.wrongEcho["LM"] = 'L'; }, "\r ", 14,
       "VERIFIER LES CABLES", false, all61 + "LM"},
      {"no answer to M after L", [](auto& c) { c.faults.silentAfter = "L"; }, "\r  ", 12,
       "DEMANDE D'INTERRUPTION", false, all61 + "LM"},
      {"final checksum wrong", [](auto& c) { c.faults.wrongFinalChecksum = true; }, "\r ", 12,
       " ** DEFAUT CHEKSUM ** ", true, all61 + "LM"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " on a " + std::to_string(model) + " board");
    sim::BoardConfig config = Model(model);
    c.fault(config);
    MachRun run(std::move(config), File(), c.keys);

    EXPECT_EQ(run.Run(), std::nullopt);

    EXPECT_EQ(run.s.line().Sent(), "PM" + c.sentAfterHandshake);
    const TextScreen& screen = LastKeyScreen(run.s);
    EXPECT_NE(screen.RowText(c.messageRow).find(c.message), std::string::npos) << screen.Dump();
    // Dialogue and checksum failures beep, while the cable and interruption messages come up
    // without a sound.
    EXPECT_EQ(Played(run.s.Tones(), ErrorBeepTones()), c.errorBeep);
    EXPECT_FALSE(Played(run.s.Tones(), SuccessTuneTones()));
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

TEST_P(TransferFault, TheDialogueProblemIsShownInWhiteAndAwaitsAKey) {
  const int model = GetParam();
  sim::BoardConfig config = Model(model);
  config.faults.strayReplyAfterBlock = 1;
  MachRun run(std::move(config), File());

  run.Run();

  const TextScreen& screen = LastKeyScreen(run.s);
  EXPECT_EQ(Cells(screen, 12, 27, 52), "** PROBLEME DE DIALOGUE **");
  EXPECT_TRUE(ColoursAre(screen, 12, 27, 52, 15, 0));
  EXPECT_NE(screen.RowText(22).find("APPUYER sur une TOUCHE"), std::string::npos);
}

TEST_P(TransferFault, AWrongValueStopsTheVerificationAtItsPosition) {
  const int model = GetParam();
  struct Case {
    int position;  // from 0
  };
  // Both ends are covered as well as the middle. 4391 is the last position, so a wrong value there
  // must stop the run before the final checksum is taken.
  const Case kCases[] = {{0}, {1}, {2000}, {4391}};
  for (const Case& c : kCases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    sim::BoardConfig config = Model(model);
    config.faults.wrongVerifyPosition = c.position;
    MachRun run(std::move(config), File());

    run.Run();

    const TextScreen& screen = LastKeyScreen(run.s);
    EXPECT_NE(screen.RowText(12).find(" * DEFAUT PROG * "), std::string::npos);
    // The counter runs 1..4392 on a 130 board and 0..4391 on a 131 board.
    const int shown = model == 131 ? c.position : c.position + 1;
    std::string counter = std::to_string(shown);
    // Pads to four columns: position 0 gives "   0" on a 131 board and "   1" on a 130. The number
    // never passes 4392, so 4 minus its length cannot wrap.
    counter.insert(0, 4 - counter.size(), ' ');
    EXPECT_EQ(Cells(screen, 15, 42, 51), counter + "/4392 ");
    EXPECT_TRUE(Played(run.s.Tones(), ErrorBeepTones()));
    // Nothing of the read-back after the wrong value was taken.
    EXPECT_EQ(run.tap->taken.size(),
              std::string("PMOG").size() + 61 * 5 + 2 + static_cast<std::size_t>(c.position) + 1);
  }
}

TEST_P(TransferFault, AKeyBetweenVerificationValuesEndsTheRunSilently) {
  const int model = GetParam();
  MachRun run(Model(model), File(), "\r");
  std::size_t verificationBytes = 0;
  run.tap->onRead = [&](std::string_view bytes) {
    const std::string& sent = run.s.line().Sent();
    // Counting starts once LM is the end of what was sent. The echo of L is read before M goes out
    // and so is not counted. The length is tested first because size() - 2 would wrap on a shorter
    // record.
    if (sent.size() < 2 || sent.substr(sent.size() - 2) != "LM") return;
    verificationBytes += bytes.size();
    // The echo of M, then the tenth value.
    if (verificationBytes == 11) PressNow(run.s, "X");
  };

  EXPECT_EQ(run.Run(), std::nullopt);

  // Still 11 after the run: the key is noticed before an eleventh value is taken.
  EXPECT_EQ(verificationBytes, 11u);
  EXPECT_EQ(Cells(run.s.screen(), 15, 42, 51), model == 131 ? "   9/4392 " : "  10/4392 ");
  EXPECT_NE(run.s.Row(12).find(" ** CONTROLE ** "), std::string::npos);
  // Neither the success tune nor the error beep sounds. The only key typed ahead was the Enter for
  // the file, so a message waiting for a key would have had none.
  EXPECT_TRUE(run.s.Tones().empty());
  EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
}

TEST_P(TransferFault, TheLastBlockAndTheBoardsRequestForMore) {
  const int model = GetParam();
  // Beyond the 8785 loaded cells a fresh table holds zeros.
  const std::string block62 = "\xFF" + std::string(71, '\0');
  struct Case {
    const char* name;
    bool askBlock62;
    int finishAfterBlock;
    int blocks130;
    int blocks131;
  };
  // The board's reply after a block decides how long the transfer lasts. O ends it on both models,
  // even after block 10. A "!" after block 61 makes the 130 run send one more block, while the 131
  // run stops at 61 all the same.
  const Case kCases[] = {
      {"O after block 61", false, 0, 61, 61},
      {"! after block 61", true, 0, 62, 61},
      {"O after block 10", false, 10, 10, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config = Model(model);
    config.faults.askBlock62 = c.askBlock62;
    config.faults.finishAfterBlock = c.finishAfterBlock;
    MachRun run(std::move(config), File());
    const int blocks = model == 131 ? c.blocks131 : c.blocks130;
    // The progress row as it stood while the last block's checksum was awaited.
    std::string progress;
    // PM, the earlier blocks with their O, and the last block without it: 2 + 73 * 9 + 72 = 731
    // bytes for 10 blocks, 4454 for 61 and 4527 for 62.
    const std::size_t lastBlockSent = 2 + 73 * static_cast<std::size_t>(blocks - 1) + 72;
    run.tap->onRead = [&](std::string_view) {
      // Only the first match is kept, because the row may change before the next read.
      if (progress.empty() && run.s.line().Sent().size() == lastBlockSent) {
        progress = Cells(run.s.screen(), 15, 31, 49);
      }
    };

    run.Run();

    const std::string blocksSent = blocks == 62 ? AcceptedBlocks(Block(), 61) + block62 + "O"
                                                : AcceptedBlocks(Block(), blocks);
    EXPECT_EQ(run.s.line().Sent(), "PM" + blocksSent + "LM");
    // The extra block is shown as 62/61. The counts used here all have two digits, so they need no
    // padding, unlike " 1/61" for the first block.
    EXPECT_EQ(progress, " TRANSFERT  :" + std::to_string(blocks) + "/61 ");
    if (blocks >= 61) {
      EXPECT_NE(run.s.Row(12).find(" ** PROGRAMMATION OK ** "), std::string::npos);
    } else {
      // The verification follows at once, and finds the first row never sent
      // still erased.
      EXPECT_NE(run.s.Row(12).find(" * DEFAUT PROG * "), std::string::npos);
      // Ten blocks fill positions 0 to 719, as 10 * 72 = 720. The first wrong value is therefore
      // at position 720, which a 130 board's counter shows as 721.
      EXPECT_EQ(Cells(run.s.screen(), 15, 42, 45), model == 131 ? " 720" : " 721");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, TransferFault, ::testing::Values(130, 131),
                         [](const ::testing::TestParamInfo<int>& board) {
                           return "ZEV" + std::to_string(board.param);
                         });

// Both runs share one Scenario, so a block count or table position left over from the first would
// change what the second sends.
TEST(Transfer, ASecondRunStartsAgainAtTheFirstBlock) {
  Scenario s(Model(130));
  s.files().Put("IMAGE.MAC", BlankImageFile(130));
  // Each run uses one Enter to pick the file and one space to dismiss its closing message.
  s.keys().Type("\r \r ");
  s.Start();

  ProgramMach(s.program());
  // This has to be a copy: the line's record goes on growing, and the last check needs the bytes
  // of the first run alone.
  const std::string first = s.line().Sent();
  ProgramMach(s.program());

  EXPECT_EQ(first, "PM" + AcceptedBlocks(std::string(72, '\x0F'), 61) + "LM");
  EXPECT_EQ(s.line().Sent(), first + first);
}

}  // namespace
}  // namespace zev::test
