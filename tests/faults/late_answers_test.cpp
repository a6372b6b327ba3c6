// Answers the board is still sending when the console gives up on them
// (a refused reading, identifications abandoned by keys typed ahead) are
// discarded before the next command: never taken for its answer.
#include <gtest/gtest.h>

#include <string>

#include "sim/board.h"
#include "tests/faults/fault_rig.h"
#include "zevprog/operations.h"

namespace zev::test {
namespace {

constexpr std::string_view kIdentity = "ZEV130 V2.00";

sim::BoardConfig At9600() {
  sim::BoardConfig config;
  config.baud = 9600;
  config.epr1 = sim::PatternEprom(sim::EpromType::k27C64);
  config.epr2 = sim::BlankEprom(sim::EpromType::k27C64);
  return config;
}

// The screen at each key the menu read shows the board's identity on row 25.
void ExpectIdentityAtEveryMenu(const Rig& rig) {
  std::size_t menus = 0;
  for (std::size_t i = 0; i < rig.reads.size(); ++i) {
    if (!rig.reads[i].atMenu) continue;
    ++menus;
    EXPECT_EQ(Cells(rig.s.ScreensAtKeys()[i], 25, 3, 14), kIdentity) << "menu at key " << i;
  }
  EXPECT_GE(menus, 2u);
}

bool SwitchErrorShown(const Rig& rig) {
  for (const TextScreen& screen : rig.s.ScreensAtKeys()) {
    if (screen.RowText(12).find("MINI-INTERRUPTEURS") != std::string::npos) return true;
  }
  return false;
}

// A value above 15 stops the MACH reading at its first position while the
// board goes on with the other 4391 (about 5 s at 9600 baud); the key that
// answers the message comes at once.
TEST(LateAnswers, AKeyRightAfterARefusedMachValueStillFindsTheBoardsIdentity) {
  sim::BoardConfig config = At9600();
  config.faults.machOutOfRangeValue = 16;
  Rig rig(config);
  PutOldFiles(rig.s.files(), config.model);
  rig.s.keys().Type("3dump\r Q");
  Micros answered = 0;
  rig.onKey = [&](const TextScreen& screen) {
    if (Prompting(screen) && screen.RowText(12).find("VALEUR MACH") != std::string::npos) {
      answered = rig.s.clock().Now();
    }
  };

  EXPECT_EQ(rig.Run(MakeOperations()), 0);

  ExpectIdentityAtEveryMenu(rig);
  EXPECT_FALSE(SwitchErrorShown(rig));
  // The message was answered while the board still sent: the values end
  // some 5 s after "L" and "M" went.
  EXPECT_GT(answered, 0);
  EXPECT_LT(answered, kMicrosPerSecond);
  EXPECT_GE(rig.s.clock().Now(), 4392 * 11 * kMicrosPerSecond / 9600);
  // Nothing went to the board between the reading and the next identification.
  EXPECT_TRUE(rig.s.line().Sent().ends_with("LMS?")) << rig.s.line().Sent();
}

// Ten keys typed while the EPROM is programmed wait in the keyboard buffer:
// one answers the success, the others abandon identifications one after
// the other, each leaving its late answer on the line. Taking a key and
// drawing what it leads to costs the console a few milliseconds, in which
// part of an answer arrives.
TEST(LateAnswers, KeysTypedAheadDuringProgrammingLeaveTheIdentificationRight) {
  Rig rig(At9600());
  PutOldFiles(rig.s.files(), 130);
  const auto logKey = rig.s.keys().onKeyRead;
  rig.s.keys().onKeyRead = [&] {
    logKey();
    rig.s.clock().AdvanceTo(rig.s.clock().Now() + 3 * kMicrosPerMilli);
  };
  rig.s.keys().Type("4 \r");
  for (int k = 0; k < 10; ++k) {
    rig.s.keys().PressAt(2 * kMicrosPerSecond + k * 100 * kMicrosPerMilli, "x");
  }
  rig.s.keys().Type("  Q");

  const int status = rig.Run(MakeOperations());

  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.s.board().Epr2().contents.substr(0, 1000), kImageBin);
  EXPECT_FALSE(SwitchErrorShown(rig));
  ExpectIdentityAtEveryMenu(rig);
  // Every identification sent "S" alone, and the last one got its answer.
  const std::string& sent = rig.s.line().Sent();
  EXPECT_TRUE(sent.ends_with("S?")) << sent.substr(sent.size() - 20);
}

}  // namespace
}  // namespace zev::test
