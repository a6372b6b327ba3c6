// The exchanges every operation is built from, as the console meets them.
#include "engine/exchange.h"

#include <gtest/gtest.h>

#include "console/front_end.h"
#include "engine/identify.h"
#include "tests/support/scenario.h"

namespace zev {
namespace {

using engine::Step;
using test::Cells;
using test::Scenario;

// One command sent through the console's front end: its answer, or the
// empty text when a key ended the wait.
std::string AwaitReplyTo(Program& p, char command) {
  ConsoleFrontEnd frontEnd(p);
  engine::Exchange x(p.board, frontEnd);
  x.Send(command);
  const std::optional<char> reply = x.AwaitReply(Step::kCommand);
  return reply ? std::string(1, *reply) : std::string();
}

std::string ReadExact(Program& p, std::size_t n) {
  ConsoleFrontEnd frontEnd(p);
  return engine::Exchange(p.board, frontEnd).ReadExact(n, Step::kData);
}

// Whether the bytes came (true) or a key ended the wait (false).
bool AwaitBytes(Program& p, std::size_t n) {
  ConsoleFrontEnd frontEnd(p);
  return engine::Run<engine::Done>([&] {
           engine::Exchange(p.board, frontEnd)
               .AwaitBytes(n, engine::OnKey::kEndsOperation, Step::kData);
           return engine::Done{};
         })
      .Ok();
}

TEST(ExchangeAwaitReply, TheAnswerReplacesTheCommandAndClearsTheMessageRow) {
  Scenario s;
  s.Start();
  const std::string reply = AwaitReplyTo(s.program(), '?');
  EXPECT_EQ(reply, "?");
  EXPECT_EQ(s.Row(12), std::string(80, ' '));
  EXPECT_EQ(s.screen().Colours(), (ColourPair{7, 0}));
}

TEST(ExchangeAwaitReply, AKeyAbandonsTheWaitAndLeavesAttenteReponse) {
  Scenario s;
  s.Start();
  s.line().cut = true;
  s.keys().Press(ExtendedKey(scan::kF1));
  const std::string reply = AwaitReplyTo(s.program(), '?');
  EXPECT_EQ(reply, "");
  EXPECT_EQ(Cells(s.screen(), 12, 32, 46), "ATTENTE REPONSE");
  EXPECT_EQ(s.keys().KeysLeft(), 0u);
}

TEST(ExchangeAwaitReply, AWaitingAnswerWinsOverAKeyAndTheKeyStays) {
  Scenario s;
  s.Start();
  s.line().cut = true;
  s.line().Inject("x");
  s.keys().PressAt(0, " ");
  const std::string reply = AwaitReplyTo(s.program(), '?');
  EXPECT_EQ(reply, "x");
  EXPECT_EQ(s.keys().KeysLeft(), 1u);
}

TEST(ExchangeAwaitReply, AStaleCharacterIsTakenAsTheAnswer) {
  Scenario s;
  s.Start();
  s.line().Inject("Z");
  const std::string reply = AwaitReplyTo(s.program(), '?');
  EXPECT_EQ(reply, "Z");
}

TEST(BoardLinkSend, SendsEveryByteUnchangedAndAddsNothing) {
  Scenario s;
  s.Start();
  const std::string before = s.board().Received();
  const std::string block("\x00\x0D\x1A\xFF\x0A", 5);
  s.line().dropped.clear();
  s.program().board.Link().Send(block);
  EXPECT_EQ(s.board().Received().substr(before.size()), block);
}

TEST(ExchangeReadExact, ZeroReturnsAtOnceAndACountWaitsForAllOfIt) {
  Scenario s;
  s.Start();
  const Micros before = s.clock().Now();
  EXPECT_EQ(ReadExact(s.program(), 0), "");
  EXPECT_EQ(s.clock().Now(), before);
  s.line().Inject("ab");
  s.program().board.Link().Send("S");
  EXPECT_EQ(ReadExact(s.program(), 5), "abSZE");
}

TEST(ExchangeAwaitBytes, AKeyEndsItAndIsConsumed) {
  Scenario s;
  s.Start();
  s.line().Inject("abc");
  s.keys().Press(" ");
  EXPECT_FALSE(AwaitBytes(s.program(), 4));
  EXPECT_EQ(s.keys().KeysLeft(), 0u);
  EXPECT_TRUE(AwaitBytes(s.program(), 3));
}

// What the board still sends goes too: the answer to "S" is on the line,
// and the flush waits until it has come whole and the line is quiet.
TEST(FlushReceiveBuffer, DiscardsUntilTheLineIsQuiet) {
  sim::BoardConfig config;
  config.baud = 9600;
  Scenario s(config);
  s.Start();
  s.line().Inject("junk");
  const Micros start = s.clock().Now();
  s.program().board.Link().Send("S");
  ConsoleFrontEnd frontEnd(s.program());
  ASSERT_TRUE(engine::FlushReceiveBuffer(s.program().board, frontEnd).Ok());
  EXPECT_EQ(s.program().board.Link().BytesWaiting(), 0u);
  EXPECT_TRUE(s.board().Idle());
  // "S" to the board, its 14 characters back at 11 bits each, then 20
  // characters' quiet.
  const Micros character = 11 * kMicrosPerSecond / 9600;
  EXPECT_GE(s.clock().Now() - start, 35 * character);
  EXPECT_LE(s.clock().Now() - start, 36 * character);
  // Nothing more comes: the next command's answer is its own.
  EXPECT_EQ(AwaitReplyTo(s.program(), '?'), "?");
}

TEST(CheckLink, LineErrorsAreTypedFailures) {
  struct Case {
    ErrorNumber number;
  };
  const Case kCases[] = {{ErrorNumber::kDeviceIoError}, {ErrorNumber::kCommBufferOverflow}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.number));
    Scenario s;
    s.Start();
    s.line().FailNextRead(c.number);
    ConsoleFrontEnd frontEnd(s.program());
    const auto result = engine::CheckLink(s.program().board, frontEnd);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().kind, engine::FailureKind::kLineError);
    EXPECT_EQ(result.Error().error, c.number);
  }
}

}  // namespace
}  // namespace zev
