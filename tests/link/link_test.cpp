/*
 * Exercises the byte-level waits and sends on a simulated line: what ends a wait, which bytes are
 * kept, and how line errors surface. Time comes from the scenario's clock, and the tests put bytes
 * and keys in place before the call under test.
 */
#include <gtest/gtest.h>

#include "console/board_waits.h"
#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::Scenario;

TEST(SendAndAwaitReply, TheAnswerReplacesTheCommandAndClearsTheMessageRow) {
  Scenario s;
  s.Start();
  // The string carries the command in and the answer out.
  std::string reply = "?";
  SendAndAwaitReply(s.program(), reply);
  EXPECT_EQ(reply, "?");
  EXPECT_EQ(s.Row(12), std::string(80, ' '));
  EXPECT_EQ(s.screen().Colours(), (ColourPair{7, 0}));
}

TEST(SendAndAwaitReply, AKeyAbandonsTheWaitAndLeavesAttenteReponse) {
  Scenario s;
  s.Start();
  // With the line cut no answer can come, so only the key can end the wait, and the reply is then
  // emptied.
  s.line().cut = true;
  s.keys().Press(ExtendedKey(scan::kF1));
  std::string reply = "?";
  SendAndAwaitReply(s.program(), reply);
  EXPECT_EQ(reply, "");
  EXPECT_EQ(Cells(s.screen(), 12, 32, 46), "ATTENTE REPONSE");
  EXPECT_EQ(s.keys().KeysLeft(), 0u);
}

TEST(SendAndAwaitReply, AWaitingAnswerWinsOverAKeyAndTheKeyStays) {
  Scenario s;
  s.Start();
  s.line().cut = true;
  s.line().Inject("x");
  // The key is due from time 0, so byte and key are both ready and the byte must be looked at
  // first.
  s.keys().PressAt(0, " ");
  std::string reply = "?";
  SendAndAwaitReply(s.program(), reply);
  EXPECT_EQ(reply, "x");
  EXPECT_EQ(s.keys().KeysLeft(), 1u);
}

TEST(SendAndAwaitReply, AStaleCharacterIsTakenAsTheAnswer) {
  Scenario s;
  s.Start();
  // Nothing is flushed before sending, so a caller that needs a fresh answer must discard old
  // bytes first.
  s.line().Inject("Z");
  std::string reply = "?";
  SendAndAwaitReply(s.program(), reply);
  EXPECT_EQ(reply, "Z");
}

TEST(SendBytes, SendsEveryByteUnchangedAndAddsNothing) {
  Scenario s;
  s.Start();
  const std::string before = s.board().Received();
  // The length is explicit because the block starts with a NUL, which would otherwise end the
  // string at once.
  const std::string block("\x00\x0D\x1A\xFF\x0A", 5);
  s.line().dropped.clear();
  SendBytes(s.program(), block);
  EXPECT_EQ(s.board().Received().substr(before.size()), block);
}

TEST(ReadExact, ZeroReturnsAtOnceAndACountWaitsForAllOfIt) {
  Scenario s;
  s.Start();
  const Micros before = s.clock().Now();
  EXPECT_EQ(ReadExact(s.program(), 0), "");
  EXPECT_EQ(s.clock().Now(), before);
  s.line().Inject("ab");
  std::string ack = "S";
  SendBytes(s.program(), ack);
  // Two injected bytes plus the first three of the board's answer to "S" make five.
  EXPECT_EQ(ReadExact(s.program(), 5), "abSZE");
}

TEST(WaitForBytes, AKeyEndsItAndIsConsumed) {
  Scenario s;
  s.Start();
  s.line().Inject("abc");
  s.keys().Press(" ");
  EXPECT_FALSE(WaitForBytes(s.program(), 4));
  EXPECT_EQ(s.keys().KeysLeft(), 0u);
  // The abandoned wait took no bytes, so the three are still there and no key is needed.
  EXPECT_TRUE(WaitForBytes(s.program(), 3));
}

TEST(FlushReceiveBuffer, DiscardsOnlyWhatHasArrived) {
  sim::BoardConfig config;
  // At this speed a character takes about a millisecond, so the answer is still under way when the
  // flush runs.
  config.baud = 9600;
  Scenario s(config);
  s.Start();
  s.line().Inject("junk");
  SendBytes(s.program(), "S");
  FlushReceiveBuffer(s.program());
  EXPECT_EQ(BytesWaiting(s.program()), 0u);
  // The answer was still on the line and arrives afterwards.
  EXPECT_EQ(ReadExact(s.program(), 1), "S");
}

TEST(Link, LineErrorsAreRunTimeFailures) {
  struct Case {
    ErrorNumber number;
  };
  const Case kCases[] = {{ErrorNumber::kDeviceIoError}, {ErrorNumber::kCommBufferOverflow}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.number));
    Scenario s;
    s.Start();
    s.line().FailNextRead(c.number);
    std::string reply = "?";
    try {
      SendAndAwaitReply(s.program(), reply);
      FAIL() << "no failure";
    } catch (const RuntimeFailure& failure) {
      // The failure must carry the same number as the line error.
      EXPECT_EQ(failure.Number(), c.number);
    }
  }
}

}  // namespace
}  // namespace zev
