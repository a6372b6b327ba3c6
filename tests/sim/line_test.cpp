// Pacing of a 9600-baud line: 11 bit times a character in both directions.
#include "sim/line.h"

#include <gtest/gtest.h>

#include "sim/board.h"
#include "tests/sim/host.h"

namespace zev::sim {
namespace {

// 11 / 9600 s = 1145.83 us: whole characters end at 1146, 2292, 3438, ...,
// 12 characters at 13750 exactly.
TEST(PacedLine, CharactersQueueBehindEachOther) {
  PacedLine line(9600);
  EXPECT_EQ(line.Next(0).end, 1146);
  EXPECT_EQ(line.Next(0).start, 1146);
  EXPECT_EQ(line.Next(500).end, 3438);
  // Ready later than the line is free: the character starts when ready.
  const LineSlot late = line.Next(10000);
  EXPECT_EQ(late.start, 10000);
  EXPECT_EQ(late.end, 11146);
}

TEST(PacedLine, LongRunsDoNotDrift) {
  PacedLine line(9600);
  Micros end = 0;
  for (int i = 0; i < 9600; ++i) {
    end = line.Next(0).end;
  }
  EXPECT_EQ(end, 11 * kMicrosPerSecond);  // 9600 characters: 11 s
}

// An adapter's timer of 16 ms hands bytes over at 0, 16000, 32000, ...
TEST(LatencyTimer, BytesReachTheHostAtTheNextTick) {
  struct Case {
    Micros at;
    Micros tick;
    Micros last;      // the tick by `at`, up to which bytes are handed over
    Micros delivery;  // the tick that hands over a byte out at `at`
  };
  const Case kCases[] = {
      {0, 16000, 0, 0},
      {1, 16000, 0, 16000},
      {15999, 16000, 0, 16000},
      {16000, 16000, 16000, 16000},
      {40000, 16000, 32000, 48000},
      {1146, 1000, 1000, 2000},
      {1146, 0, 1146, 1146},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.at << " at ticks of " << c.tick);
    EXPECT_EQ(LastTick(c.at, c.tick), c.last);
    EXPECT_EQ(DeliveryTick(c.at, c.tick), c.delivery);
  }
}

TEST(PacedLine, UnpacedPassesAtOnce) {
  PacedLine line(0);
  EXPECT_EQ(line.Next(5).end, 5);
  EXPECT_EQ(line.Next(5).end, 5);
  EXPECT_EQ(line.Next(7).start, 7);
}

TEST(BoardPacing, IdentityAt9600) {
  BoardConfig config;
  config.baud = 9600;
  test::Host host(config);
  host.now = 2000;
  EXPECT_EQ(host.Send("S"), "SZEV130 V2.001");
  ASSERT_EQ(host.dueTimes.size(), 14u);
  // "S" has arrived at 1146; the answer starts then.
  EXPECT_EQ(host.dueTimes[0], 2000 + 1146 + 1146);
  EXPECT_EQ(host.dueTimes[11], 2000 + 1146 + 13750);  // 12 characters
  EXPECT_EQ(host.dueTimes[13], 2000 + 1146 + 16042);  // 14 x 1145.83, rounded up
}

TEST(BoardPacing, HostBytesAreSeenOneCharacterApart) {
  BoardConfig config;
  config.baud = 9600;
  config.epr1 = BlankEprom(EpromType::k27C64);
  test::Host host(config);
  // "V1" written at once: "V" has arrived at 1146 and its echo is back by
  // 2292; "1" has arrived at 2292, its echo follows by 3438, then the type
  // and the result.
  EXPECT_EQ(host.Send("V1"), "V11O");
  EXPECT_EQ(host.dueTimes, (std::vector<Micros>{2292, 3438, 4584, 5730}));
}

TEST(BoardPacing, UnpacedBytesAreDueAtOnce) {
  test::Host host;
  host.now = 777;
  EXPECT_EQ(host.Send("S"), "SZEV130 V2.001");
  EXPECT_EQ(host.dueTimes, std::vector<Micros>(14, 777));
  EXPECT_EQ(host.board.NextOutputDue(), std::nullopt);
}

TEST(BoardPacing, TakeDueHandsOutOnlyWhatHasArrived) {
  BoardConfig config;
  config.baud = 9600;
  Board board(config);
  board.Receive('S', 0);
  EXPECT_EQ(board.NextOutputDue(), 2292);
  EXPECT_EQ(board.TakeDue(2291), "");
  EXPECT_EQ(board.TakeDue(3438), "SZ");
  EXPECT_EQ(board.NextOutputDue(), 4584);
  EXPECT_EQ(board.TakeDue(100000), "EV130 V2.001");
}

}  // namespace
}  // namespace zev::sim
