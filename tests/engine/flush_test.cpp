// Discarding what the board still sends: until the line has been quiet for
// 20 characters' time (23 ms at 9600 baud), and never more than a 27C256
// reading, in bytes (32775) or in its time at 9600 baud (37.56 s), whatever
// the board does.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "engine/identify.h"
#include "tests/engine/engine_rig.h"

namespace zev::test {
namespace {

// 11 bits at 9600 baud, rounded up to the microsecond.
constexpr Micros kCharacter = 1146;
constexpr Micros kQuiet = 20 * kCharacter;
// "L" answered, the socket answered, the type, 32768 bytes, 4 checksum digits.
constexpr std::size_t kReadingBytes = 3 + 32768 + 4;

bool Flushed(EngineRig& rig) {
  return engine::FlushReceiveBuffer(rig.session(), rig.frontEnd()).Ok();
}

TEST(EngineFlush, AQuietLineCostsTheQuietTimeOnly) {
  EngineRig rig;
  rig.line().Inject("leftovers");
  ASSERT_TRUE(Flushed(rig));
  EXPECT_EQ(rig.line().BytesRead(), 9u);
  EXPECT_EQ(rig.clock().Now(), kQuiet);
  EXPECT_EQ(rig.Sent(), "");
}

// A byte every 20 ms is never 23 ms of quiet: the time bound ends it.
TEST(EngineFlush, ABoardThatNeverFallsQuietIsLeftAfterTheLongestReadingsTime) {
  EngineRig rig;
  rig.line().Trickle('\x55', 0, 20 * kMicrosPerMilli);
  ASSERT_TRUE(Flushed(rig));
  EXPECT_GE(rig.clock().Now(), static_cast<Micros>(kReadingBytes) * kCharacter);
  EXPECT_LE(rig.clock().Now(), static_cast<Micros>(kReadingBytes) * kCharacter + kQuiet);
  // One byte each 20 ms of those 37.56 s.
  EXPECT_NEAR(static_cast<double>(rig.line().BytesRead()), 37'560.0 / 20, 2);
}

// A kernel buffer's worth always waiting: the byte bound ends it, at once.
TEST(EngineFlush, AFloodingBoardIsLeftAfterTheLongestReadingsBytes) {
  EngineRig rig;
  rig.line().Flood('\xAA');
  ASSERT_TRUE(Flushed(rig));
  EXPECT_EQ(rig.line().BytesRead(), kReadingBytes);
  EXPECT_EQ(rig.clock().Now(), 0);
}

TEST(EngineFlush, ASignalEndsItAsItEndsEveryWait) {
  EngineRig rig;
  rig.line().Trickle('\x55', 0, 20 * kMicrosPerMilli);
  rig.waiter().SignalAt(3 * kMicrosPerSecond, SIGTERM);
  std::optional<int> status;
  try {
    Flushed(rig);
  } catch (const ProgramExit& exit) {
    status = exit.Status();
  }
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(rig.clock().Now(), 3 * kMicrosPerSecond);
}

// The link check takes every late reply as a reply, within the same bounds.
TEST(EngineFlush, TheLinkCheckTakesTheRepliesThatStillComeUntilTheLineIsQuiet) {
  sim::BoardConfig config;
  config.baud = 9600;
  EngineRig rig(config);
  // The answer to an abandoned "S" is still on its way.
  rig.session().Link().Send("S");
  ASSERT_TRUE(engine::CheckLink(rig.session(), rig.frontEnd()).Ok());
  EXPECT_EQ(rig.line().BytesRead(), 14u + 1u);
  EXPECT_TRUE(rig.board().Idle());
  EXPECT_FALSE(rig.board().NextOutputDue().has_value());
  // Each taken as a reply: awaited and arrived, 15 times.
  EXPECT_EQ(rig.frontEnd().Of(engine::EventKind::kReplyArrived).size(), 15u);
}

}  // namespace
}  // namespace zev::test
