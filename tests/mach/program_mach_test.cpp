/*
 * Runs the MACH programming dialogue against a simulated board of model 130 or 131 and checks what
 * went over the line, what the board holds afterwards and what the user saw. A test sets faults or
 * delays in a board configuration, hands it to MachRun with an image file and the keys to type,
 * then calls Run. The tap's onRead hook fires while the console reads, so a test can copy a
 * passing screen or press a key at an exact byte. A good run sends PM, 61 blocks of 72 values each
 * closed by O, and LM, then reads the values back.
 */
#include "mach/program_mach.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/mach/mach_test_support.h"

namespace zev::test {
namespace {

// Every test here runs once per board model. The two differ in file signature, wire values,
// counter start and whether the second command depends on the protection.
class ProgramMachOn : public ::testing::TestWithParam<int> {
 protected:
  int model() const { return GetParam(); }
  // The header of the other model's files: on a 131 board this is "ZEV130 N", the seven-character
  // signature followed by N.
  std::string OtherHeader() const { return model() == 131 ? "ZEV130 N" : "ZEV131 N"; }
  std::string OwnSignature() const { return model() == 131 ? "ZEV131 " : "ZEV130 "; }
};

TEST_P(ProgramMachOn, AnImageReadFromOneDeviceProgramsAnotherThatReadsBackTheSame) {
  sim::BoardConfig source = Model(model());
  source.mach = sim::PatternMach();
  // The pattern first makes a trip out of one simulated device, so the file programmed below is
  // built from values that were read over the line.
  const std::vector<std::uint8_t> values = ReadMachThroughLine(std::move(source));
  ASSERT_EQ(values, sim::PatternMach());
  sim::BoardConfig target = Model(model());
  target.mach = sim::ZeroMach();
  MachRun run(std::move(target), model() == 131 ? Mac131File(values) : Mac130File(values));
  TextScreen duringTransfer;
  TextScreen duringVerification;
  // Both screens are overwritten later in the run, so they are copied while the console reads. 74
  // bytes sent is PM plus the 72 values of block 1 without its O, so the first checksum is still
  // awaited.
  run.tap->onRead = [&](std::string_view) {
    const std::size_t sent = run.s.line().Sent().size();
    if (sent == 2 + 72) duringTransfer = run.s.screen();
    // Everything is sent by now, 2 + 61 * 73 + 2 = 4457 bytes. The bytes taken are 4 before the
    // transfer (two echoes, the erase reply, the go-ahead), 5 per block, the 2 echoes of LM and
    // the first value: 4 + 305 + 2 + 1 = 312.
    if (sent == 2 + 61 * 73 + 2 && run.tap->taken.size() == 4 + 61 * 5 + 2 + 1) {
      duringVerification = run.s.screen();
    }
  };

  EXPECT_EQ(run.Run(), std::nullopt);

  EXPECT_EQ(run.s.board().Mach(), values);
  EXPECT_FALSE(run.s.board().MachProtected());
  const std::string& sent = run.s.line().Sent();
  ASSERT_EQ(sent.size(), 2 + 61 * 73 + 2u);
  EXPECT_EQ(sent.substr(0, 2), "PM");
  EXPECT_EQ(sent.substr(sent.size() - 2), "LM");
  // A block takes 73 places with its closing O last: index 74 for block 1 and 4454 for block 61.
  for (int n = 0; n < 61; ++n) EXPECT_EQ(sent[2 + 73 * n + 72], 'O') << "block " << n + 1;

  const TextScreen& end = LastKeyScreen(run.s);
  EXPECT_EQ(end.RowText(2).substr(0, TitleRow(" PROGRAMMATEUR DE MACH130 ", 38).size()),
            TitleRow(" PROGRAMMATEUR DE MACH130 ", 38));
  EXPECT_TRUE(ColoursAre(end, 2, 1, 78, 15, 1));
  EXPECT_EQ(Cells(end, 12, 28, 51), " ** PROGRAMMATION OK ** ");
  EXPECT_TRUE(ColoursAre(end, 12, 28, 51, 14, 1));
  // Values (7 i + 3) mod 16: 274 full rounds of 0..15 (120 each) and 3, 10,
  // 1, 8, 15, 6, 13, 4 make 32940 = 0x80AC.
  EXPECT_EQ(Cells(end, 15, 32, 47), " CHEKSUM &H80AC ");
  EXPECT_TRUE(ColoursAre(end, 15, 32, 47, 7, 0));
  EXPECT_TRUE(Played(run.s.Tones(), SuccessTuneTones()));
  // The picker's box (rows 8 to 19) went with the blanking of rows 4 to 22.
  EXPECT_EQ(end.RowText(8), std::string(80, ' '));
  EXPECT_EQ(end.RowText(19), std::string(80, ' '));

  EXPECT_EQ(Cells(duringTransfer, 12, 28, 52), "** DEBUT PROGRAMMATION **");
  EXPECT_TRUE(ColoursAre(duringTransfer, 12, 28, 52, 14, 0));
  EXPECT_EQ(Cells(duringTransfer, 15, 31, 49), " TRANSFERT  : 1/61 ");
  EXPECT_TRUE(ColoursAre(duringTransfer, 15, 31, 49, 11, 1));
  EXPECT_EQ(Cells(duringVerification, 12, 32, 47), " ** CONTROLE ** ");
  EXPECT_TRUE(ColoursAre(duringVerification, 12, 32, 47, 14, 0));
  EXPECT_EQ(Cells(duringVerification, 15, 29, 51),
            model() == 131 ? " TRANSFERT  :   0/4392 " : " TRANSFERT  :   1/4392 ");
  EXPECT_TRUE(ColoursAre(duringVerification, 15, 29, 51, 11, 1));
  EXPECT_EQ(duringVerification.RowText(5), std::string(80, ' '));
}

TEST_P(ProgramMachOn, AFileOfOtherBytesIsRefusedOnAClearedScreenWithNothingSent) {
  // The signature counts with its case and its closing space: lower case is refused, and so are
  // the first six characters without the space.
  const std::string kCases[] = {
      OtherHeader(),
      model() == 131 ? "zev131 N" : "zev130 N",
      OwnSignature().substr(0, 6),  // shorter than the signature
      "",
  };
  for (const std::string& file : kCases) {
    SCOPED_TRACE("file \"" + file + "\"");
    MachRun run(Model(model()), file);

    EXPECT_EQ(run.Run(), std::nullopt);

    EXPECT_EQ(run.s.line().Sent(), "");
    const TextScreen& screen = LastKeyScreen(run.s);
    EXPECT_EQ(Cells(screen, 12, 24, 56), " VERSION DE FICHIER NON CONFORME ");
    EXPECT_TRUE(ColoursAre(screen, 12, 24, 56, 14, 0));
    EXPECT_EQ(screen.RowText(2), std::string(80, ' '));
    // A key left over would mean that the console returned without the wait that key was meant
    // for.
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

TEST_P(ProgramMachOn, AFileOfTheSignatureAloneLoadsAsAll255AndGoesToTheBoard) {
  MachRun run(Model(model()), OwnSignature());

  run.Run();

  // 255 goes out as itself on a 130 board and as its high four bits on a 131.
  const std::string block(72, model() == 131 ? '\x0F' : '\xFF');
  EXPECT_EQ(run.s.line().Sent().substr(0, 2 + 72), "PM" + block);
}

TEST_P(ProgramMachOn, NoFileChosenEndsTheRunWithNothingSent) {
  // Escape leaves the file picker without a choice. The title is still expected on row 2, as it is
  // drawn even when nothing is programmed.
  MachRun run(Model(model()), BlankImageFile(model()), "\x1b");

  EXPECT_EQ(run.Run(), std::nullopt);

  EXPECT_EQ(run.s.line().Sent(), "");
  EXPECT_EQ(run.s.Row(2).substr(0, TitleRow(" PROGRAMMATEUR DE MACH130 ", 38).size()),
            TitleRow(" PROGRAMMATEUR DE MACH130 ", 38));
}

TEST_P(ProgramMachOn, AnUnansweredOrWronglyEchoedOpeningEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void(sim::BoardConfig&)> fault;
    const char* dropped;  // bytes that never reach the board
    // Enter picks the file. The silent cases need one space more than the wrong echo, and the
    // KeysLeft check below fails if one stays unused.
    const char* keys;
    const char* sent;  // all the host sent
    int row;
    const char* text;  // on that row at the last key
  };
  const Case kCases[] = {
      {"no answer to P", [](auto&) {}, "P", "\r  ", "P", 12, "DEMANDE D'INTERRUPTION"},
      {"wrong echo of P", [](auto& c) { c.faults.wrongEcho["P"] = 'X'; }, "", "\r ", "P", 14,
       "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET"},
      {"no answer to the second command", [](auto& c) { c.faults.silentAfter = "P"; }, "", "\r  ",
       "PM", 12, "DEMANDE D'INTERRUPTION"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config = Model(model());
    c.fault(config);
    MachRun run(std::move(config), BlankImageFile(model()), c.keys);
    // The bytes are lost on the line, not at the sender, so Sent still records a P that the board
    // never receives.
    run.s.line().dropped = c.dropped;

    EXPECT_EQ(run.Run(), std::nullopt);

    EXPECT_EQ(run.s.line().Sent(), c.sent);
    EXPECT_NE(LastKeyScreen(run.s).RowText(c.row).find(c.text), std::string::npos)
        << LastKeyScreen(run.s).Dump();
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

TEST_P(ProgramMachOn, AnotherReplyToTheSecondCommandIsAFaultOnlyOnA130Board) {
  sim::BoardConfig config = Model(model());
  // The fault is keyed by the command so far: "PM" changes the reply to M and leaves the echo of P
  // correct. The 131 run accepts the X and programs to the end, while the 130 run stops before its
  // first block.
  config.faults.wrongEcho["PM"] = 'X';
  MachRun run(std::move(config), BlankImageFile(model()));

  EXPECT_EQ(run.Run(), std::nullopt);

  if (model() == 131) {
    EXPECT_NE(run.s.Row(12).find(" ** PROGRAMMATION OK ** "), std::string::npos);
  } else {
    EXPECT_EQ(run.s.line().Sent(), "PM");
    EXPECT_NE(LastKeyScreen(run.s).RowText(14).find("VERIFIER LES CABLES"), std::string::npos);
  }
  EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
}

TEST_P(ProgramMachOn, TheSecondCommandFollowsTheProtectionOnlyOnA131Board) {
  for (const MachProtection protection : {MachProtection::kClear, MachProtection::kSet}) {
    SCOPED_TRACE(protection == MachProtection::kSet ? "protection set" : "protection clear");
    MachRun run(Model(model()), BlankImageFile(model()));
    run.s.program().machProtection = protection;

    run.Run();

    // Both conditions are needed: a 130 board gets PM even with the protection set. On a 131 the R
    // takes the place of the M, and the rest of the run is the same.
    const bool protect = model() == 131 && protection == MachProtection::kSet;
    EXPECT_EQ(run.s.line().Sent().substr(0, 2), protect ? "PR" : "PM");
    EXPECT_EQ(run.s.board().MachProtected(), protect);
    EXPECT_NE(run.s.Row(12).find(" ** PROGRAMMATION OK ** "), std::string::npos);
  }
}

TEST_P(ProgramMachOn, EachFailedEraseAttemptIsReportedInThePlaceBelowTheMessageRow) {
  sim::BoardConfig config = Model(model());
  config.faults.eraseFailures = 2;
  MachRun run(std::move(config), BlankImageFile(model()));

  run.Run();

  const TextScreen& end = LastKeyScreen(run.s);
  EXPECT_EQ(Cells(end, 13, 1, 19), " ESSAIS EFFACEMENT ");
  EXPECT_TRUE(ColoursAre(end, 13, 1, 19, 7, 0));
  // Two failures leave one message, the second written over the first in columns 1 to 19. A report
  // printed after the first would land in these columns.
  EXPECT_EQ(Cells(end, 13, 20, 80), std::string(61, ' '));
  EXPECT_NE(end.RowText(12).find(" ** PROGRAMMATION OK ** "), std::string::npos);
}

TEST_P(ProgramMachOn, AKeyWaitingAfterAnEraseReplyEndsTheProgram) {
  for (const char* reply : {"N", "O"}) {
    SCOPED_TRACE(std::string("key after ") + reply);
    sim::BoardConfig config = Model(model());
    config.faults.eraseFailures = 1;
    MachRun run(std::move(config), BlankImageFile(model()), "\r");
    run.tap->onRead = [&](std::string_view bytes) {
      // With one failure the board answers N and then O. The first two bytes taken are the echoes
      // of P and M, so the size test confines the key to the erase replies.
      if (bytes == reply && run.tap->taken.size() > 2) PressNow(run.s, "X");
    };

    // A value, here 0, ends the whole program, while the nullopt of the other tests ends only this
    // run. No block has gone out in either case.
    EXPECT_EQ(run.Run(), std::optional<int>(0));

    EXPECT_EQ(run.s.line().Sent(), "PM");
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

// The switch reminder, on the virtual clock: a pass of the switch wait shows
// it when the tones played grow before the next pass.
TEST_P(ProgramMachOn, TheSwitchReminderShowsOnlyInTheThirdSecond) {
  struct Case {
    Micros delay;
    bool reminded;
  };
  // The wait must pass 2 seconds before the reminder, so a go-ahead at exactly 2 seconds comes
  // first. The 60 second case leaves ample time for further reminders, which the bounds below
  // would reject.
  const Case kCases[] = {
      {0, false},
      {1900 * kMicrosPerMilli, false},
      {2 * kMicrosPerSecond, false},
      {5 * kMicrosPerSecond, true},
      {60 * kMicrosPerSecond, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("go-ahead after " + std::to_string(c.delay) + " us");
    sim::BoardConfig config = Model(model());
    config.switchDelay = c.delay;
    MachRun run(std::move(config), BlankImageFile(model()));
    std::optional<Micros> start;
    run.tap->onRead = [&](std::string_view) {
      // The erase ends with the board's third character.
      if (run.tap->taken.size() == 3) start = run.s.clock().Now();
    };

    run.Run();

    // Stops the test if the erase never ended, since start is dereferenced below.
    ASSERT_TRUE(start.has_value());
    const auto& polls = run.tap->polls;
    std::vector<Micros> reminders;
    // Taken equal to 3 means that both echoes and the erase reply are in and the go-ahead is not,
    // so the pass belongs to the switch wait. A beep shows as a higher tone count at the next
    // pass, hence the comparison in pairs. Writing i + 1 < size() also keeps an empty list from
    // wrapping round.
    for (std::size_t i = 0; i + 1 < polls.size(); ++i) {
      if (polls[i].taken == 3 && polls[i + 1].tones > polls[i].tones) {
        reminders.push_back(polls[i].at - *start);
      }
    }
    EXPECT_EQ(!reminders.empty(), c.reminded);
    for (Micros elapsed : reminders) {
      EXPECT_GT(elapsed, 2 * kMicrosPerSecond);
      EXPECT_LE(elapsed, 3 * kMicrosPerSecond);
    }
    EXPECT_EQ(Played(run.s.Tones(), ErrorBeepTones()), c.reminded);
    EXPECT_NE(run.s.Row(12).find(" ** PROGRAMMATION OK ** "), std::string::npos);
  }
}

TEST_P(ProgramMachOn, TheReminderBlinksOnTheMessageRowWhileTheBoardIsSilent) {
  sim::BoardConfig config = Model(model());
  config.switchDelay = 10 * kMicrosPerSecond;
  MachRun run(std::move(config), BlankImageFile(model()), "\r");
  // A key after 5 seconds of silence ends the wait; the reminder is still there.
  run.s.keys().PressAt(5 * kMicrosPerSecond, "X");

  EXPECT_EQ(run.Run(), std::nullopt);

  EXPECT_EQ(Cells(run.s.screen(), 12, 30, 50), "POSITION INTERRUPTEUR");
  // Colour 30 is 14, the colour of the steady messages, plus 16 for blinking.
  EXPECT_TRUE(ColoursAre(run.s.screen(), 12, 30, 50, 30, 0));
  EXPECT_EQ(run.s.line().Sent(), "PM");
}

// The key comes after 1 second, before the reminder is due in the third, so row 12 is still blank
// and no tone has sounded. The 5 second delay keeps the go-ahead from ending the wait first.
TEST_P(ProgramMachOn, AKeyDuringTheSwitchWaitReturnsWithoutAMessage) {
  sim::BoardConfig config = Model(model());
  config.switchDelay = 5 * kMicrosPerSecond;
  MachRun run(std::move(config), BlankImageFile(model()), "\r");
  run.s.keys().PressAt(kMicrosPerSecond, "X");

  EXPECT_EQ(run.Run(), std::nullopt);

  EXPECT_EQ(run.s.line().Sent(), "PM");
  EXPECT_EQ(run.s.Row(12), std::string(80, ' '));
  EXPECT_TRUE(run.s.Tones().empty());
  EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
}

// The generator ends the test names in ZEV130 and ZEV131 instead of the parameter's index.
INSTANTIATE_TEST_SUITE_P(Boards, ProgramMachOn, ::testing::Values(130, 131),
                         [](const ::testing::TestParamInfo<int>& board) {
                           return "ZEV" + std::to_string(board.param);
                         });

TEST(ProgramMach, A131CellIsSentAsItsHighBitsAndCheckedByItsLowBits) {
  // Position 0 of row 0 is programmed from cell 0's high bits and read back
  // from its low bits; position 71 mirrors it.
  std::string file = "ZEV131 N";
  file += std::string(4392, '\xFF');
  // The header takes eight characters, so cell n is at 8 + n.
  file[8 + 0] = '\xA5';
  file[8 + 71] = '\x5A';
  MachRun run(Model(131), file);

  run.Run();

  // Received begins with PM, so the row starts at index 2. Cell 0, 0xA5, goes out as 0x0A at
  // position 0 and the board keeps that 10 at 71. Cell 71, 0x5A, goes out as 0x05 at position 71
  // and is kept at 0. The check of position 0 wants the low bits of cell 0, which are 5, so the
  // two cells must hold each other's halves swapped.
  const std::string& received = run.s.board().Received();
  EXPECT_EQ(received[2], '\x0A');
  EXPECT_EQ(received[2 + 71], '\x05');
  EXPECT_EQ(run.s.board().Mach()[0], 5);
  EXPECT_EQ(run.s.board().Mach()[71], 10);
  EXPECT_NE(run.s.Row(12).find(" ** PROGRAMMATION OK ** "), std::string::npos);
}

}  // namespace
}  // namespace zev::test
