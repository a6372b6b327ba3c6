/*
 * Reads EPROMs and the MACH device from a simulated board and checks the data, both checksums, the
 * events and the way failures are reported. The host sends "L" and a letter or digit for the
 * source, and then only listens. One checksum is the board's own as received, the other is
 * computed from the data that arrived, so the two can differ. Where an exact break in the dialogue
 * is needed, a test cuts the line to the board and injects the replies itself, with a key already
 * typed to end the wait that follows them.
 */
#include "engine/read_device.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/engine_rig.h"

namespace zev::test {
namespace {

using engine::EventKind;
using engine::FailureKind;
using engine::Socket;
using engine::Step;
using sim::EpromType;

TEST(EngineReadEprom, EachBoardBehaviourGivesItsResultAndWire) {
  // 32, 64 and 128 periods of the pattern 0..255 (32640 each) sum to
  // 0xFF000, 0x1FE000 and 0x3FC000: the board sends their low 16 bits.
  struct Case {
    const char* name;
    Socket socket;
    std::function<void(sim::BoardConfig&)> board;
    const char* keys;
    const char* sent;
    std::optional<FailureKind> failure;
    // Blocks here are 256 bytes, so a 27C64 gives 8192 / 256 = 32 of them. A failure before the
    // data announces none.
    int blocks;  // announced
    const char* checksum;
  };
  const auto none = [](auto&) {};
  const Case kCases[] = {
      {"EPR1 27C64", Socket::kEpr1, none, "", "L1", std::nullopt, 32, "F000"},
      {"EPR2 27C128", Socket::kEpr2,
       [](auto& b) { b.epr2 = sim::PatternEprom(EpromType::k27C128); }, "", "L2", std::nullopt, 64,
       "E000"},
      {"EPR1 27C256", Socket::kEpr1,
       [](auto& b) { b.epr1 = sim::PatternEprom(EpromType::k27C256); }, "", "L1", std::nullopt, 128,
       "C000"},
      {"only the presence of the answer to L counts", Socket::kEpr1,
       [](auto& b) { b.faults.wrongEcho["L"] = 'X'; }, "", "L1", std::nullopt, 32, "F000"},
      {"switches wrong", Socket::kEpr1, [](auto& b) { b.switchWrong = true; }, "", "L1",
       FailureKind::kWrongSwitch, 0, ""},
      {"empty socket", Socket::kEpr2, [](auto& b) { b.epr2 = {}; }, "", "L2",
       FailureKind::kWrongSwitch, 0, ""},
      {"type 4", Socket::kEpr1, [](auto& b) { b.faults.typeCharacter = '4'; }, "", "L1",
       FailureKind::kUnknownEpromType, 0, ""},
      {"no answer to the socket", Socket::kEpr1, [](auto& b) { b.faults.silentAfter = "L"; }, "k",
       "L1", FailureKind::kInterrupted, 0, ""},
      {"no type", Socket::kEpr1, [](auto& b) { b.faults.silentAfter = "L1"; }, "k", "L1",
       FailureKind::kInterrupted, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    // Puts a readable 27C64 in EPR1 first; the case then changes what it needs, so EPR2 cases have
    // to fill or empty their own socket.
    config.epr1 = sim::PatternEprom(EpromType::k27C64);
    c.board(config);
    EngineRig rig(config);
    // Typed before the call, so the key is already waiting when the board falls silent. Without it
    // the silent cases would have nothing to end their wait.
    rig.keys().Type(c.keys);

    const auto result = engine::ReadEprom(rig.session(), c.socket, rig.frontEnd());

    EXPECT_EQ(KindOf(result), c.failure);
    EXPECT_EQ(rig.Sent(), c.sent);
    EXPECT_EQ(rig.frontEnd().Of(EventKind::kBlock).size(), static_cast<std::size_t>(c.blocks));
    if (result.Ok()) {
      const auto& socket = c.socket == Socket::kEpr2 ? rig.board().Epr2() : rig.board().Epr1();
      EXPECT_TRUE(result.Value().bytes == socket.contents);
      EXPECT_EQ(result.Value().checksum, c.checksum);
      // Nothing disturbs the line in these cases, so the sum of the received data must equal the
      // board's.
      EXPECT_EQ(result.Value().dataChecksum, c.checksum);
      // Each block is handed over as it came.
      std::string streamed;
      for (const Told& t : rig.frontEnd().Of(EventKind::kBlockData)) streamed += t.bytes;
      // The streamed pieces must join to the full contents in order, with no block missing or
      // repeated.
      EXPECT_TRUE(streamed == socket.contents);
    }
    // A key left over would mean that the reading ended for some reason other than the key.
    EXPECT_EQ(rig.keys().KeysLeft(), 0u);
  }
}

TEST(EngineReadEprom, AKeyWhileDataIsAwaitedEndsTheProgram) {
  struct Case {
    const char* answers;
    Step step;
  };
  // The three characters are the answers to "L" and to the socket, then the type. In the second
  // case the socket's answer is '2' although EPR1 was asked for, and the reading still gets as far
  // as the data.
  const Case kCases[] = {
      {"L11", Step::kData},  // before the first block
      {"L21", Step::kData},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answers);
    EngineRig rig;
    // With the board cut off, the injected characters are the only replies the host gets.
    rig.line().cut = true;
    rig.line().Inject(c.answers);
    rig.keys().Type("k");
    const auto result = engine::ReadEprom(rig.session(), Socket::kEpr1, rig.frontEnd());
    ASSERT_EQ(KindOf(result), FailureKind::kInterrupted);
    EXPECT_TRUE(result.Error().endsProgram);
    EXPECT_EQ(result.Error().step, c.step);
  }
  // The checksum's wait too.
  EngineRig rig;
  rig.line().cut = true;
  // Type '1' calls for 32 x 256 = 8192 bytes. Injecting exactly that many leaves the checksum as
  // the next thing awaited.
  rig.line().Inject("L11" + std::string(32 * 256, '\x11'));
  rig.keys().Type("k");
  const auto result = engine::ReadEprom(rig.session(), Socket::kEpr1, rig.frontEnd());
  ASSERT_EQ(KindOf(result), FailureKind::kInterrupted);
  EXPECT_TRUE(result.Error().endsProgram);
  EXPECT_EQ(result.Error().step, Step::kChecksum);
  EXPECT_EQ(rig.frontEnd().Of(EventKind::kChecksumAwaited).size(), 1u);
}

TEST(EngineReadEprom, TheDataChecksumIsOfWhatArrivedNotOfWhatTheBoardHolds) {
  // A 27C64 of zeros but for one byte the line turned from 0x00 into 0x10:
  // the board still sums its own 0000, the data sums to 0010.
  EngineRig rig;
  rig.line().cut = true;
  std::string data(32 * 256, '\0');
  data[4000] = '\x10';
  // "0000" is the checksum as the board would send it; the one changed byte, 0x10 = 16, makes the
  // data sum to 0010.
  rig.line().Inject("L11" + data + "0000");
  const auto result = engine::ReadEprom(rig.session(), Socket::kEpr1, rig.frontEnd());
  // Checksums that differ are no failure of the reading: it succeeds and hands over both for the
  // caller to compare.
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(result.Value().checksum, "0000");
  EXPECT_EQ(result.Value().dataChecksum, "0010");
}

TEST(EngineReadMach, ValuesInReadOrderAndTheBoardsChecksum) {
  sim::BoardConfig config;
  config.mach = sim::PatternMach();
  EngineRig rig(config);
  const auto result = engine::ReadMach(rig.session(), rig.frontEnd());
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(rig.Sent(), "LM");
  EXPECT_EQ(result.Value().values, sim::PatternMach());
  // 274 periods of 0..15 (120 each) and 3+10+1+8+15+6+13+4: 32940 = 0x80AC.
  EXPECT_EQ(result.Value().checksum, "80AC");
  EXPECT_EQ(result.Value().dataChecksum, "80AC");
  const std::vector<Told> values = rig.frontEnd().Of(EventKind::kValue);
  // One event per value, numbered from 0 in read order.
  ASSERT_EQ(values.size(), 4392u);
  EXPECT_EQ(values.front().number, 0);
  EXPECT_EQ(values.back().number, 4391);
}

TEST(EngineReadMach, FaultsEndTheReadingAtTheirPlace) {
  struct Case {
    const char* name;
    // Runs on the finished rig, because it needs the line and the keys and not just the
    // configuration.
    std::function<void(EngineRig&)> line;
    FailureKind failure;
    Step step;
    bool endsProgram;
  };
  const Case kCases[] = {
      {"a value above 15", [](EngineRig& r) { r.line().Inject(""); }, FailureKind::kValueOutOfRange,
       Step::kData, false},
      {"a key among the values",
       [](EngineRig& r) {
         r.line().cut = true;
         // Ten values of 5 are in range, so the reading is well into the data when the input runs
         // out and the key is taken.
         r.line().Inject("LM" + std::string(10, '\x05'));
         r.keys().Type("k");
       },
       FailureKind::kInterrupted, Step::kData, false},
      {"a key while the checksum is awaited",
       [](EngineRig& r) {
         r.line().cut = true;
         // All 4392 values arrive, which leaves only the checksum to wait for.
         r.line().Inject("LM" + std::string(4392, '\x05'));
         r.keys().Type("k");
       },
       FailureKind::kInterrupted, Step::kChecksum, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    // Set for every case, but it shows only while the line is whole; the cases that cut it receive
    // injected values of 5 instead.
    config.faults.machOutOfRangeValue = 16;
    EngineRig rig(config);
    c.line(rig);
    const auto result = engine::ReadMach(rig.session(), rig.frontEnd());
    ASSERT_EQ(KindOf(result), c.failure);
    EXPECT_EQ(result.Error().step, c.step);
    // The step decides this flag: a key among the values ends only the reading, while one during
    // the checksum's wait ends the program. For an EPROM a key during the data already does so.
    EXPECT_EQ(result.Error().endsProgram, c.endsProgram);
    if (c.failure == FailureKind::kValueOutOfRange) {
      // The reading stops at the first value outside 0 to 15, so it reports cell 0 and the 16 that
      // was received.
      EXPECT_EQ(result.Error().cell, 0u);
      EXPECT_EQ(result.Error().read, 16u);
    }
  }
}

}  // namespace
}  // namespace zev::test
