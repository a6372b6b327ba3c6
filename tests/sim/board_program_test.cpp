// Programming runs as the host drives them: EPROM blocks into EPR2 and MACH
// blocks into the device, read back through the same board.
#include <gtest/gtest.h>

#include "sim/board.h"
#include "tests/sim/host.h"

namespace zev::sim {
namespace {

using test::Host;
using test::Repeat;

// The host's checksum text, worked out here independently of the board.
std::string Hex4(std::string_view bytes) {
  unsigned sum = 0;
  for (char c : bytes) {
    sum += static_cast<unsigned char>(c);
  }
  static const char* kDigits = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kDigits[(sum >> shift) & 0xF];
  }
  return text;
}

BoardConfig BlankCopySocket(EpromType type) {
  BoardConfig config;
  config.epr2 = BlankEprom(type);
  return config;
}

class EpromProgramming : public testing::Test {
 protected:
  EpromProgramming() : host(BlankCopySocket(EpromType::k27C64)) {}
  Host host;
};

TEST_F(EpromProgramming, BlocksRoundTripThroughReading) {
  // A 100-byte file as the host pads it: block 1 bytes 0..63, block 2 thirty-six
  // bytes 0x01 and 28 bytes 0xFF, then 126 blocks of 0xFF.
  std::string image = Repeat('\xFF', 8192);
  for (int i = 0; i < 64; ++i) {
    image[static_cast<std::size_t>(i)] = static_cast<char>(i);
  }
  std::fill_n(image.begin() + 64, 36, '\x01');

  ASSERT_EQ(host.Send("P"), "P");
  ASSERT_EQ(host.Send("2"), "21O1");
  // 0 + 1 + ... + 63 = 2016; 36 + 28 x 255 = 7176; 64 x 255 = 16320.
  EXPECT_EQ(host.Send(image.substr(0, 64)), "07E0");
  EXPECT_EQ(host.Send("O"), "2!");
  EXPECT_EQ(host.Send(image.substr(64, 64)), "1C08");
  EXPECT_EQ(host.Send("O"), "!");
  for (std::size_t block = 2; block < 128; ++block) {
    SCOPED_TRACE(block + 1);
    ASSERT_EQ(host.Send(image.substr(64 * block, 64)), "3FC0");
    ASSERT_EQ(host.Send("O"), "!");
  }
  EXPECT_TRUE(host.board.Idle());
  EXPECT_EQ(host.board.Epr2().contents, image);

  const std::string read = host.Send("L2");
  ASSERT_EQ(read.size(), 3 + 8192 + 4);
  EXPECT_EQ(read.substr(3, 8192), image);
  // 2016 + 7176 + 126 x 16320 = 2065512 = 0x1F8468.
  EXPECT_EQ(read.substr(read.size() - 4), "8468");
  EXPECT_EQ(host.Send("V2"), "V21N0000");
}

TEST_F(EpromProgramming, NStopsTheRunAndKeepsTheBlockOut) {
  host.Send("P2");
  EXPECT_EQ(host.Send(Repeat('\x00', 64)), "0000");
  EXPECT_EQ(host.Send("N"), "");
  EXPECT_TRUE(host.board.Idle());
  EXPECT_EQ(host.board.Epr2().contents, Repeat('\xFF', 8192));
  EXPECT_EQ(host.Send("?"), "?");
}

TEST(EpromProgrammingStart, RefusesWhatCannotBeProgrammed) {
  struct Case {
    const char* name;
    EpromSocket epr2;
    std::string answer;
  };
  const Case kCases[] = {
      {"blank 27C256", BlankEprom(EpromType::k27C256), "23O1"},
      {"programmed 27C128", PatternEprom(EpromType::k27C128), "22N1"},
      {"empty socket", EpromSocket{}, "20N1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    config.epr2 = c.epr2;
    Host host(config);
    ASSERT_EQ(host.Send("P"), "P");
    EXPECT_EQ(host.Send("2"), c.answer);
    // Only a blank EPROM takes blocks; otherwise the next byte is a command.
    EXPECT_EQ(host.board.Idle(), c.answer[2] != 'O');
  }
}

// A station's rounds on one board: each programming run finds a new blank
// part once the last one was programmed, while readings see what was written.
TEST(EpromProgrammingRun, ChangedPartsAreBlankOnceProgrammed) {
  BoardConfig config = BlankCopySocket(EpromType::k27C64);
  config.changeParts = true;
  Host host(config);
  const auto program = [&host](char byte) {
    ASSERT_EQ(host.Send("P2"), "P21O1");
    for (int block = 1; block <= 128; ++block) {
      ASSERT_EQ(host.Send(Repeat(byte, 64)), Hex4(Repeat(byte, 64)));
      ASSERT_EQ(host.Send("O"), block == 1 ? "2!" : "!");
    }
  };
  program('\x11');
  // Reading the programmed part leaves it in place.
  EXPECT_EQ(host.Send("L2").substr(3, 8192), Repeat('\x11', 8192));
  EXPECT_EQ(host.board.Epr2().contents, Repeat('\x11', 8192));
  // The blank check of the next round finds the new part.
  EXPECT_EQ(host.Send("V2"), "V21O");
  program('\x22');
  EXPECT_EQ(host.board.Epr2().contents, Repeat('\x22', 8192));
  // Without a blank check first, the programming itself takes a new part.
  program('\x33');
  EXPECT_EQ(host.board.Epr2().contents, Repeat('\x33', 8192));

  // Without the option, a programmed part stays.
  Host kept(BlankCopySocket(EpromType::k27C64));
  kept.Send("P2");
  for (int block = 1; block <= 128; ++block) {
    kept.Send(Repeat('\x11', 64));
    kept.Send("O");
  }
  EXPECT_EQ(kept.Send("V2"), "V21N0000");
}

TEST(EpromProgrammingRun, TakesTheTypesBlockCount) {
  // 27C256: 512 blocks, the run ends after the last "!".
  Host host(BlankCopySocket(EpromType::k27C256));
  host.Send("P2");
  for (int block = 1; block <= 512; ++block) {
    ASSERT_FALSE(host.board.Idle());
    ASSERT_EQ(host.Send(Repeat('\xA5', 64)), "2940");  // 64 x 165 = 10560
    ASSERT_EQ(host.Send("O"), block == 1 ? "2!" : "!");
  }
  EXPECT_TRUE(host.board.Idle());
  EXPECT_EQ(host.board.Epr2().contents, Repeat('\xA5', 32768));
}

TEST(EpromProgrammingFaults, ChangeOnlyWhatTheySay) {
  struct Case {
    const char* name;
    void (*set)(BoardConfig&);
    std::string start;   // answer to "2"
    std::string block1;  // checksum of block 1 (64 x 0xFF) and reply to "O"
    std::string block2;  // checksum of block 2 (64 x 0x00) and reply to "O"
  };
  const Case kCases[] = {
      {"none", [](BoardConfig&) {}, "21O1", "3FC02!", "0000!"},
      {"bad checksum block 2", [](BoardConfig& c) { c.faults.badChecksumBlock = 2; }, "21O1",
       "3FC02!", "0001!"},
      {"lower-case checksums", [](BoardConfig& c) { c.faults.lowerCaseChecksums = true; }, "21O1",
       "3fc02!", "0000!"},
      {"fail block 2", [](BoardConfig& c) { c.faults.failProgramBlock = 2; }, "21O1", "3FC02!",
       "00000"},
      {"fail block 1", [](BoardConfig& c) { c.faults.failProgramBlock = 1; }, "21O1", "3FC020", ""},
      {"algorithm 23", [](BoardConfig& c) { c.algorithm = "23"; }, "21O1", "3FC023!", "0000!"},
      {"no algorithm", [](BoardConfig& c) { c.algorithm.clear(); }, "21O1", "3FC0!", "0000!"},
      {"type X", [](BoardConfig& c) { c.faults.typeCharacter = 'X'; }, "2XO1", "3FC02!", "0000!"},
      {"wrong echo", [](BoardConfig& c) { c.faults.wrongEcho["P2"] = '3'; }, "31O1", "3FC02!",
       "0000!"},
      {"stray byte", [](BoardConfig& c) { c.faults.strayByteAfter["P2"] = '#'; }, "2#1O1", "3FC02!",
       "0000!"},
      {"silent", [](BoardConfig& c) { c.faults.silentAfter = "P2"; }, "2", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardConfig config = BlankCopySocket(EpromType::k27C64);
    c.set(config);
    Host host(config);
    ASSERT_EQ(host.Send("P"), "P");
    EXPECT_EQ(host.Send("2"), c.start);
    EXPECT_EQ(host.SendEach({Repeat('\xFF', 64), "O"}), c.block1);
    EXPECT_EQ(host.SendEach({Repeat('\x00', 64), "O"}), c.block2);
  }
}

TEST(EpromProgrammingFaults, FailedBlockIsNotWrittenAndEndsTheRun) {
  BoardConfig config = BlankCopySocket(EpromType::k27C64);
  config.faults.failProgramBlock = 2;
  Host host(config);
  host.Send("P2");
  host.Send(Repeat('\x11', 64) + "O");
  EXPECT_EQ(host.Send(Repeat('\x22', 64) + "O"), "08800");
  EXPECT_TRUE(host.board.Idle());
  EXPECT_EQ(host.board.Epr2().contents, Repeat('\x11', 64) + Repeat('\xFF', 8192 - 64));
}

TEST(EpromProgrammingTiming, EachBlockTakesTheProgrammingTime) {
  BoardConfig config = BlankCopySocket(EpromType::k27C64);
  config.programDelay = 30 * kMicrosPerMilli;
  Host host(config);
  host.Send("P2" + Repeat('\xFF', 64));
  const Micros accepted = host.now;
  EXPECT_EQ(host.Send("O"), "2!");
  EXPECT_EQ(host.dueTimes.back(), accepted + 30 * kMicrosPerMilli);
}

// The MACH runs: host blocks hold a row in programming order.
std::string MachBlock(int row, bool plain) {
  std::string block;
  for (int j = 0; j < 72; ++j) {
    const int v = (row + j) % 16;
    // A 130 host sends the complemented form, a 131 host the bare value.
    block += static_cast<char>(plain ? v : (15 - v) * 16 + v);
  }
  return block;
}

struct MachRun {
  explicit MachRun(BoardConfig config) : host(std::move(config)) {}

  // "P", the command, the erase and the go-ahead; returns the answers.
  std::string Start(char command) { return host.SendEach({"P", std::string(1, command)}); }

  Host host;
};

TEST(MachProgramming, RowsAreStoredMirroredAndReadBack) {
  for (const int model : {130, 131}) {
    SCOPED_TRACE(model);
    BoardConfig config;
    config.model = model;
    config.mach = ZeroMach();
    MachRun run(config);
    EXPECT_EQ(run.Start('M'), "PMOG");
    EXPECT_EQ(run.host.board.Mach(), BlankMach());  // erased before the blocks
    std::string expected;
    for (int row = 0; row < 61; ++row) {
      SCOPED_TRACE(row);
      const std::string block = MachBlock(row, model == 131);
      ASSERT_EQ(run.host.Send(block), Hex4(block));
      ASSERT_EQ(run.host.Send("O"), row == 60 ? "O" : "!");
      for (int j = 0; j < 72; ++j) {
        expected += static_cast<char>((row + 71 - j) % 16);
      }
    }
    EXPECT_TRUE(run.host.board.Idle());
    EXPECT_FALSE(run.host.board.MachProtected());
    const std::string read = run.host.SendEach({"L", "M"});
    ASSERT_EQ(read.size(), 2 + 4392 + 4);
    EXPECT_EQ(read.substr(0, 2), "LM");
    EXPECT_EQ(read.substr(2, 4392), expected);
    EXPECT_EQ(read.substr(2 + 4392), Hex4(expected));
    // Row 0 read order: R[0][0] = P[0][71] = 71 mod 16 = 7, R[0][71] = P[0][0] = 0.
    EXPECT_EQ(run.host.board.Mach()[0], 7);
    EXPECT_EQ(run.host.board.Mach()[71], 0);
    EXPECT_EQ(run.host.Send("VM"), "VMN");
  }
}

TEST(MachProgramming, HandChecksums) {
  MachRun run(BoardConfig{});
  run.Start('M');
  EXPECT_EQ(run.host.Send(Repeat('\xFF', 72)), "47B8");  // 72 x 255 = 18360
  run.host.Send("O");
  EXPECT_EQ(run.host.Send(Repeat('\x0F', 72)), "0438");  // 72 x 15 = 1080
  run.host.Send("O");
  EXPECT_EQ(run.host.Send(Repeat('\x00', 72)), "0000");
}

TEST(MachProgramming, ProtectionAndTheSecondCommand) {
  struct Case {
    int model;
    char command;
    bool protectedAfter;
  };
  const Case kCases[] = {
      {131, 'R', true},
      {131, 'M', false},
      {130, 'R', false},  // a 130 board cannot protect; it programs as for M
      {130, 'M', false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.command);
    BoardConfig config;
    config.model = c.model;
    MachRun run(config);
    EXPECT_EQ(run.Start(c.command), std::string("P") + c.command + "OG");
    EXPECT_EQ(run.host.board.MachProtected(), c.protectedAfter);
  }
  // The erase command clears the protection with the contents.
  BoardConfig config;
  config.model = 131;
  MachRun run(config);
  run.Start('R');
  run.host.Send(Repeat('\x00', 72) + "N");
  EXPECT_EQ(run.host.Send("E"), "EO");
  EXPECT_FALSE(run.host.board.MachProtected());
}

TEST(MachProgramming, NAfterAChecksumStopsWithTheRowsSoFar) {
  MachRun run(BoardConfig{});
  run.Start('M');
  run.host.Send(Repeat('\x03', 72) + "O");
  EXPECT_EQ(run.host.Send(Repeat('\x05', 72)), "0168");
  EXPECT_EQ(run.host.Send("N"), "");
  EXPECT_TRUE(run.host.board.Idle());
  std::vector<std::uint8_t> expected = BlankMach();
  std::fill_n(expected.begin(), 72, 3);
  EXPECT_EQ(run.host.board.Mach(), expected);
}

TEST(MachProgramming, EraseFailuresAndSwitchDelay) {
  BoardConfig config;
  config.faults.eraseFailures = 2;
  config.eraseDelay = 100 * kMicrosPerMilli;
  config.switchDelay = 5 * kMicrosPerSecond;
  MachRun run(config);
  EXPECT_EQ(run.Start('M'), "PMNNOG");
  // P and M at 0; each erase attempt 100 ms; the go-ahead 5 s after the "O".
  EXPECT_EQ(run.host.dueTimes, (std::vector<Micros>{0, 0, 100000, 200000, 300000, 5300000}));
}

TEST(MachProgrammingFaults, RepliesAfterBlocks) {
  struct Case {
    const char* name;
    int model;
    void (*set)(Faults&);
    int lastBlock;          // the block after which the board is idle
    std::string lastReply;  // its reply
  };
  const Case kCases[] = {
      {"normal 130", 130, [](Faults&) {}, 61, "O"},
      {"normal 131", 131, [](Faults&) {}, 61, "O"},
      {"stray after 3", 130, [](Faults& f) { f.strayReplyAfterBlock = 3; }, 3, "X"},
      {"stray Z after 61", 131,
       [](Faults& f) {
         f.strayReplyAfterBlock = 61;
         f.strayReply = 'Z';
       },
       61, "Z"},
      {"finish after 5", 130, [](Faults& f) { f.finishAfterBlock = 5; }, 5, "O"},
      {"62nd block on a 130", 130, [](Faults& f) { f.askBlock62 = true; }, 62, "O"},
      {"no 62nd block on a 131", 131, [](Faults& f) { f.askBlock62 = true; }, 61, "!"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    config.model = c.model;
    c.set(config.faults);
    MachRun run(config);
    run.Start('M');
    for (int block = 1; block <= c.lastBlock; ++block) {
      SCOPED_TRACE(block);
      ASSERT_FALSE(run.host.board.Idle());
      ASSERT_EQ(run.host.Send(Repeat('\x0F', 72)), "0438");
      ASSERT_EQ(run.host.Send("O"), block == c.lastBlock ? c.lastReply : "!");
    }
    EXPECT_TRUE(run.host.board.Idle());
    // Every stored row holds 15: the 62nd block went nowhere.
    EXPECT_EQ(run.host.board.Mach(), BlankMach());
  }
}

TEST(MachProgrammingFaults, BlockChecksums) {
  BoardConfig config;
  config.faults.badChecksumBlock = 2;
  config.faults.lowerCaseChecksums = true;
  MachRun run(config);
  run.Start('M');
  EXPECT_EQ(run.host.Send(Repeat('\xFF', 72)), "47b8");
  run.host.Send("O");
  EXPECT_EQ(run.host.Send(Repeat('\xFF', 72)), "47b9");
}

TEST(MachReadFaults, ChangeOnlyTheirOwnPart) {
  // A blank device: 4392 x 15 = 65880 = 0x10158.
  struct Case {
    const char* name;
    void (*set)(Faults&);
    std::size_t position;  // where the values differ from 15, if anywhere
    char value;
    std::string checksum;
  };
  const Case kCases[] = {
      {"none", [](Faults&) {}, 0, '\x0F', "0158"},
      {"wrong position 5", [](Faults& f) { f.wrongVerifyPosition = 5; }, 5, '\x00', "0149"},
      {"wrong last position", [](Faults& f) { f.wrongVerifyPosition = 4391; }, 4391, '\x00',
       "0149"},
      {"out of range 200", [](Faults& f) { f.machOutOfRangeValue = 200; }, 0, '\xC8', "0211"},
      {"wrong final checksum", [](Faults& f) { f.wrongFinalChecksum = true; }, 0, '\x0F', "0159"},
      {"lower case", [](Faults& f) { f.lowerCaseChecksums = true; }, 0, '\x0F', "0158"},
      // The line flips a bit of value 7; the board summed what it read.
      {"noisy line at 7", [](Faults& f) { f.noisyReadingByte = 7; }, 7, '\x0E', "0158"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    c.set(config.faults);
    Host host(config);
    std::string expected = Repeat('\x0F', 4392);
    expected[c.position] = c.value;
    EXPECT_EQ(host.Send("LM"), "LM" + expected + c.checksum);
    EXPECT_EQ(host.board.Mach(), BlankMach());
  }
  BoardConfig config;
  config.mach = ZeroMach();
  config.mach[0] = 10;
  config.faults.lowerCaseChecksums = true;
  Host host(config);
  EXPECT_EQ(host.Send("LM").substr(2 + 4392), "000a");
}

}  // namespace
}  // namespace zev::sim
