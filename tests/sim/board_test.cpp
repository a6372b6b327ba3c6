// The board's answers to identification, link check, blank checks, reading and
// erase, byte for byte as the host expects them.
#include "sim/board.h"

#include <gtest/gtest.h>

#include "tests/sim/host.h"

namespace zev::sim {
namespace {

using test::Host;
using test::Repeat;

// Leaves everything but the two sockets at its default, so callers get model 130, a right switch
// and no pacing; a test that needs more changes the returned config.
BoardConfig WithSockets(EpromSocket epr1, EpromSocket epr2) {
  BoardConfig config;
  config.epr1 = std::move(epr1);
  config.epr2 = std::move(epr2);
  return config;
}

TEST(BoardIdentify, AnswersAckIdentityAndSwitch) {
  struct Case {
    int model;
    bool switchWrong;
    std::string answer;
  };
  const Case kCases[] = {
      {130, false, "SZEV130 V2.001"},
      {131, false, "SZEV131 V2.001"},
      {130, true, "SZEV130 V2.000"},
      {131, true, "SZEV131 V2.000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.model << " switchWrong " << c.switchWrong);
    BoardConfig config;
    config.model = c.model;
    config.switchWrong = c.switchWrong;
    Host host(config);
    EXPECT_EQ(host.Send("S"), c.answer);
    EXPECT_TRUE(host.board.Idle());
  }
}

// The faults of a noisy line, counted from the board's first byte: the
// answer to "S" is bytes 1 to 14; every 4th flipped turns V, blank and 0
// (bytes 4, 8, 12) into W, ! and 1.
TEST(BoardNoise, FlipsAndAddsBytesWhereTold) {
  struct Case {
    const char* name;
    int flipEvery;
    int insertEvery;
    std::optional<std::string> identity;
    std::string answer;
  };
  // The identity fault replaces what stands between the echoed S and the switch digit, so V2.00
  // goes with it and the final 1 stays. The insert case puts 0x55 after byte 13, just before that
  // digit. The literals are split because a hex escape takes in all the hex digits that follow:
  // \x55 and 1 written together would be one escape.
  const Case kCases[] = {
      {"flip", 4, 0, std::nullopt, "SZEW130!V2.101"},
      {"insert", 0, 13, std::nullopt,
       "SZEV130 V2.00\x55"
       "1"},
      {"identity", 0, 0,
       "\x1b]0;PWNED\x07"
       "AB",
       "S\x1b]0;PWNED\x07"
       "AB1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    config.faults.flipEvery = c.flipEvery;
    config.faults.insertEvery = c.insertEvery;
    config.faults.identity = c.identity;
    Host host(config);
    EXPECT_EQ(host.Send("S"), c.answer);
  }
}

TEST(BoardIdle, IgnoresNoiseAndAnswersTheLinkCheck) {
  Host host;
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  // The digits name a socket after L or V, but an idle board drops them.
  const std::string noise("xyz\0\xFF\r\nOGN!12", 13);
  EXPECT_EQ(host.Send(noise), "");
  EXPECT_TRUE(host.board.Idle());
  EXPECT_EQ(host.Send("?"), "?");
  EXPECT_EQ(host.Send("S"), "SZEV130 V2.001");
  EXPECT_EQ(host.board.Received(), noise + "?S");
}

TEST(BoardIdle, AnAbandonedCommandGivesWayToTheNext) {
  // A host that gives up after "P" or "V" and identifies the board again.
  for (const std::string first : {"P", "V", "L"}) {
    SCOPED_TRACE(first);
    Host host;
    EXPECT_EQ(host.Send(first), first);
    EXPECT_EQ(host.Send("S"), "SZEV130 V2.001");
    EXPECT_TRUE(host.board.Idle());
  }
}

TEST(BoardRead, SendsTypeContentsAndChecksum) {
  // 27C64 with 0x12 and 0x34 at 0 and 1: 8190 x 255 + 18 + 52 = 2088520 = 0x1FDE48.
  std::string marked = Repeat('\xFF', 8192);
  marked[0] = '\x12';
  marked[1] = '\x34';
  struct Case {
    const char* name;
    EpromSocket socket;
    char type;
    std::string checksum;
  };
  // The checksum is the low 16 bits of the sum of all bytes, in four hex digits, so 0x1FE000 is
  // sent as E000.
  const Case kCases[] = {
      // 8192 x 255 = 0x1FE000; 16384 x 255 = 0x3FC000; 32768 x 255 = 0x7F8000.
      {"blank 27C64", BlankEprom(EpromType::k27C64), '1', "E000"},
      {"blank 27C128", BlankEprom(EpromType::k27C128), '2', "C000"},
      {"blank 27C256", BlankEprom(EpromType::k27C256), '3', "8000"},
      {"marked 27C64", EpromFromBytes(EpromType::k27C64, marked), '1', "DE48"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char device : {'1', '2'}) {
      // The other socket holds something else, so a mix-up shows.
      EpromSocket other = PatternEprom(EpromType::k27C128);
      // The pattern's checksum is E000, the same as a blank 27C64's, so in that case type, length
      // and contents tell the sockets apart.
      Host host(device == '1' ? WithSockets(c.socket, other) : WithSockets(other, c.socket));
      ASSERT_EQ(host.Send("L"), "L");
      const std::string answer = host.Send(std::string(1, device));
      // Device, type, contents, checksum. A wrong size has to stop the test: with fewer than four
      // characters, size() - 4 below would wrap around and substr would throw.
      ASSERT_EQ(answer.size(), 2 + c.socket.contents.size() + 4);
      EXPECT_EQ(answer[0], device);
      EXPECT_EQ(answer[1], c.type);
      EXPECT_EQ(answer.substr(2, c.socket.contents.size()), c.socket.contents);
      EXPECT_EQ(answer.substr(answer.size() - 4), c.checksum);
      EXPECT_TRUE(host.board.Idle());
    }
  }
}

TEST(BoardRead, PatternChecksum) {
  // Byte i = 7i + 3 mod 256 runs through every value once per 256 bytes:
  // 64 x 32640 = 2088960 = 0x1FE000 for a 27C128; its first bytes are 03 0A 11.
  Host host(WithSockets(PatternEprom(EpromType::k27C128), {}));
  const std::string answer = host.Send("L1");
  ASSERT_EQ(answer.size(), 3 + 16384 + 4);
  EXPECT_EQ(answer.substr(0, 6), "L12\x03\x0A\x11");
  EXPECT_EQ(answer.substr(answer.size() - 4), "E000");
}

TEST(BoardRead, WrongSwitchOrEmptySocketAnswersZero) {
  // Both sockets hold EPROMs, so a 0 in this case can come only from the switch.
  BoardConfig wrong = WithSockets(BlankEprom(EpromType::k27C64), BlankEprom(EpromType::k27C64));
  wrong.switchWrong = true;
  struct Case {
    const char* name;
    BoardConfig config;
  };
  const Case kCases[] = {{"switch wrong", wrong}, {"empty sockets", BoardConfig{}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Host host(c.config);
    // The 0 takes the place of the type and ends the answer: no contents, checksum or blank check
    // result follow, and the board is idle again.
    EXPECT_EQ(host.Send("L1"), "L10");
    EXPECT_EQ(host.Send("L2"), "L20");
    EXPECT_EQ(host.Send("V1"), "V10");
    EXPECT_EQ(host.Send("V2"), "V20");
    EXPECT_TRUE(host.board.Idle());
  }
}

TEST(BoardRead, MachInReadOrderWithChecksum) {
  BoardConfig config;
  config.mach = PatternMach();
  Host host(config);
  const std::string answer = host.Send("LM");
  ASSERT_EQ(answer.size(), 2 + 4392 + 4);
  EXPECT_EQ(answer.substr(0, 2), "LM");
  // Value i = 7i + 3 mod 16: 3, 10, 1, 8, ...; 16 consecutive values sum to 120,
  // 4392 = 274 x 16 + 8 -> 274 x 120 + (3+10+1+8+15+6+13+4) = 32880 + 60 = 0x80AC.
  EXPECT_EQ(answer.substr(2, 4), std::string("\x03\x0A\x01\x08", 4));
  EXPECT_EQ(answer.substr(answer.size() - 4), "80AC");
}

TEST(BoardBlankCheck, ReportsTypeAndFirstProgrammedAddress) {
  std::string at10 = Repeat('\xFF', 8192);
  at10[0x10] = '\x00';
  std::string at1A2B = Repeat('\xFF', 32768);
  // 0x7F has a single bit cleared, which is enough to count as programmed. The second programmed
  // byte, at the last address, must not show, since the answer gives the lowest address.
  at1A2B[0x1A2B] = '\x7F';
  at1A2B[0x7FFF] = '\x00';
  struct Case {
    const char* name;
    EpromSocket socket;
    std::string answer;  // after the echo
  };
  const Case kCases[] = {
      {"blank 27C256", BlankEprom(EpromType::k27C256), "3O"},
      {"blank 27C128", BlankEprom(EpromType::k27C128), "2O"},
      {"27C64 programmed at 0010", EpromFromBytes(EpromType::k27C64, at10), "1N0010"},
      {"27C256 programmed at 1A2B", EpromFromBytes(EpromType::k27C256, at1A2B), "3N1A2B"},
      {"pattern from 0000", PatternEprom(EpromType::k27C64), "1N0000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Host host(WithSockets(c.socket, c.socket));
    EXPECT_EQ(host.Send("V1"), "V1" + c.answer);
    EXPECT_EQ(host.Send("V2"), "V2" + c.answer);
    EXPECT_TRUE(host.board.Idle());
  }
}

TEST(BoardBlankCheck, Mach) {
  std::vector<std::uint8_t> oneProgrammed = BlankMach();
  // One bit less than the blank 15, in the last cell: a check that stops early or looks for 0
  // would miss it.
  oneProgrammed[4391] = 14;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> mach;
    bool switchWrong;
    std::string answer;
  };
  // Unlike an EPROM's, this answer has no type, and no address after N. The wrong switch is tried
  // with blank cells, which would otherwise give O.
  const Case kCases[] = {
      {"blank", BlankMach(), false, "VMO"},
      {"last cell programmed", oneProgrammed, false, "VMN"},
      {"all zero", ZeroMach(), false, "VMN"},
      {"switch wrong", BlankMach(), true, "VM0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    config.mach = c.mach;
    config.switchWrong = c.switchWrong;
    Host host(config);
    EXPECT_EQ(host.Send("VM"), c.answer);
  }
}

TEST(BoardErase, FailsAsOftenAsToldThenErases) {
  BoardConfig config;
  config.mach = ZeroMach();
  // The first two E commands answer N and leave the cells as they are; the third erases. A fourth,
  // on cells already blank, still answers O.
  config.faults.eraseCommandFailures = 2;
  Host host(config);
  EXPECT_EQ(host.Send("E"), "EN");
  EXPECT_EQ(host.Send("E"), "EN");
  EXPECT_EQ(host.board.Mach(), ZeroMach());
  EXPECT_EQ(host.Send("E"), "EO");
  EXPECT_EQ(host.board.Mach(), BlankMach());
  EXPECT_EQ(host.Send("E"), "EO");
  EXPECT_EQ(host.Send("VM"), "VMO");
}

TEST(BoardErase, ResultComesAfterTheEraseTime) {
  BoardConfig config;
  // 250 ms are 250000 us. The line is unpaced, so the echo is due at once, at 1000, and the result
  // at 1000 + 250000 = 251000. Send moves the virtual clock forward, so the test does not really
  // wait.
  config.eraseDelay = 250 * kMicrosPerMilli;
  Host host(config);
  host.now = 1000;
  EXPECT_EQ(host.Send("E"), "EO");
  EXPECT_EQ(host.dueTimes, (std::vector<Micros>{1000, 251000}));
}

}  // namespace
}  // namespace zev::sim
