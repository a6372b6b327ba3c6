// An ending signal while the board takes blocks: the block in flight goes
// whole with the image's own bytes, its checksum is answered "N", and only
// then does the stop go on, the board idle with nothing more programmed.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "engine/identify.h"
#include "engine/mach_blocks.h"
#include "engine/program_epr2.h"
#include "engine/program_mach.h"
#include "engine/read_device.h"
#include "tests/engine/engine_rig.h"
#include "tests/engine/mach_image_of.h"

namespace zev::test {
namespace {

using engine::EventKind;
using sim::EpromType;

// One character at 9600 baud, 11 bits, in microseconds (rounded up).
constexpr Micros kCharacter = 1146;
constexpr Micros kProgramDelay = 20 * kMicrosPerMilli;
// A block's 64 bytes, the board's 4 checksum digits and the host's answer.
constexpr Micros kBlockExchange = 69 * kCharacter;

std::string Image(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 13 + 5) % 253);
  return data;
}

std::string Block(const std::string& image, std::size_t b) { return image.substr(b * 64, 64); }

// The status the stop ended the call with, if it did.
std::optional<int> StopStatus(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProgramExit& exit) {
    return exit.Status();
  }
  return std::nullopt;
}

TEST(EngineStop, ASignalDuringEpromProgrammingEndsTheBlockInFlightWithN) {
  const std::string image = Image(8192);
  struct Case {
    const char* name;
    EventKind at;     // the signal comes this long after this event
    int number;       // of this block (kBlock)
    Micros after;     //
    int programmed;   // blocks the board holds at the end
    bool refusedOne;  // a block went and was answered "N"
  };
  const Case kCases[] = {
      {"during the handshake", EventKind::kEpromType, 0, 0, 0, true},
      {"while block 3 goes", EventKind::kBlock, 3, 10 * kMicrosPerMilli, 2, true},
      {"while the board programs block 3", EventKind::kBlock, 3, kBlockExchange + 5000, 3, true},
      {"while the last block is programmed", EventKind::kBlock, 128, kBlockExchange + 5000, 128,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.baud = 9600;
    config.programDelay = kProgramDelay;
    config.epr2 = sim::BlankEprom(EpromType::k27C64);
    EngineRig rig(config);
    std::optional<Micros> signalAt;
    rig.frontEnd().onEvent = [&](const engine::Event& event) {
      if (signalAt || event.kind != c.at || event.number != c.number) return;
      signalAt = rig.clock().Now() + c.after;
      rig.waiter().SignalAt(*signalAt, SIGINT);
    };

    const std::optional<int> status =
        StopStatus([&] { engine::ProgramEpr2(rig.session(), image, rig.frontEnd()); });

    ASSERT_EQ(status, 128 + SIGINT);
    ASSERT_TRUE(signalAt.has_value());
    EXPECT_TRUE(rig.board().Idle());
    std::string sent = "P2";
    for (int b = 0; b < c.programmed; ++b) sent += Block(image, b) + "O";
    if (c.refusedOne) sent += Block(image, c.programmed) + "N";
    EXPECT_TRUE(rig.Sent() == sent)
        << rig.Sent().size() << " bytes sent, " << sent.size() << " expected";
    const std::size_t kept = 64 * static_cast<std::size_t>(c.programmed);
    EXPECT_TRUE(rig.board().Epr2().contents ==
                image.substr(0, kept) + std::string(8192 - kept, '\xFF'));
    // The rest of a block's programming, then at most one block's exchange.
    EXPECT_LE(rig.clock().Now() - *signalAt, kProgramDelay + kBlockExchange + 2 * kCharacter);
  }
}

TEST(EngineStop, ASignalDuringMachProgrammingEndsTheBlockInFlightWithN) {
  struct Case {
    const char* name;
    EventKind at;  // the signal comes 10 ms after this event
    int number;    // of this block (kBlock)
    int accepted;  // blocks answered "O"
  };
  const Case kCases[] = {
      // The erase takes 200 ms; the board then gives its go-ahead unasked.
      {"during the erase", EventKind::kReplyAwaited, 0, 0},
      {"while block 10 goes", EventKind::kBlock, 10, 9},
  };
  for (const int model : {130, 131}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(model) + ", " + c.name);
      const BoardModel board = model == 131 ? BoardModel::k131 : BoardModel::k130;
      const std::vector<std::uint8_t> values = sim::PatternMach();
      const auto image = ImageOf(values, board);
      sim::BoardConfig config;
      config.model = model;
      config.baud = 9600;
      config.eraseDelay = 200 * kMicrosPerMilli;
      EngineRig rig(config);
      std::optional<Micros> signalAt;
      rig.frontEnd().onEvent = [&](const engine::Event& event) {
        if (signalAt || event.kind != c.at || event.number != c.number) return;
        // The first reply awaited after "P": the second command's answer.
        if (event.kind == EventKind::kReplyAwaited && rig.Sent().size() < 2) return;
        signalAt = rig.clock().Now() + 10 * kMicrosPerMilli;
        rig.waiter().SignalAt(*signalAt, SIGTERM);
      };

      const std::optional<int> status = StopStatus([&] {
        engine::ProgramMach(rig.session(), *image, board, MachProtection::kClear, rig.frontEnd());
      });

      ASSERT_EQ(status, 128 + SIGTERM);
      EXPECT_TRUE(rig.board().Idle());
      const std::string refused = engine::MachBlockAt(*image, board, c.accepted + 1).bytes + "N";
      ASSERT_GE(rig.Sent().size(), refused.size());
      EXPECT_TRUE(rig.Sent().substr(rig.Sent().size() - refused.size()) == refused);
      // "P", "M", the accepted blocks each answered "O", the next answered "N".
      EXPECT_EQ(rig.Sent().size(), 2 + 73 * static_cast<std::size_t>(c.accepted) + 73);
      // The accepted rows programmed; the rest as the erase left them.
      std::vector<std::uint8_t> expected(values.begin(), values.begin() + 72 * c.accepted);
      expected.resize(values.size(), 15);
      EXPECT_EQ(rig.board().Mach(), expected);
    }
  }
}

// A board that no longer answers holds the stop for its grace only.
TEST(EngineStop, ABoardSilentAfterTheSignalHoldsTheStopForItsGraceOnly) {
  sim::BoardConfig config;
  config.baud = 9600;
  config.epr2 = sim::BlankEprom(EpromType::k27C64);
  EngineRig rig(config);
  std::optional<Micros> signalAt;
  rig.frontEnd().onEvent = [&](const engine::Event& event) {
    if (signalAt || event.kind != EventKind::kBlock || event.number != 3) return;
    rig.line().cut = true;  // block 3 never reaches the board
    signalAt = rig.clock().Now() + 10 * kMicrosPerMilli;
    rig.waiter().SignalAt(*signalAt, SIGINT);
  };

  const std::optional<int> status =
      StopStatus([&] { engine::ProgramEpr2(rig.session(), Image(8192), rig.frontEnd()); });

  ASSERT_EQ(status, 128 + SIGINT);
  EXPECT_EQ(rig.clock().Now(), *signalAt + kMicrosPerSecond);
}

// Outside a block transfer a signal ends the wait at once, as before: a
// reading leaves the board sending, and the next identification discards the
// rest before it asks.
TEST(EngineStop, AfterASignalDuringAReadingTheNextIdentificationDiscardsTheRest) {
  sim::BoardConfig config;
  config.baud = 9600;
  config.epr1 = sim::PatternEprom(EpromType::k27C256);
  EngineRig rig(config);
  rig.waiter().SignalAt(2 * kMicrosPerSecond, SIGINT);
  EXPECT_EQ(
      StopStatus([&] { engine::ReadEprom(rig.session(), engine::Socket::kEpr1, rig.frontEnd()); }),
      128 + SIGINT);
  EXPECT_EQ(rig.clock().Now(), 2 * kMicrosPerSecond);
  ASSERT_TRUE(rig.board().NextOutputDue().has_value());

  // The next run, on the same board and line.
  rig.waiter().ForgetSignal();
  const auto identity = engine::Identify(rig.session(), rig.frontEnd());
  ASSERT_TRUE(identity.Ok());
  EXPECT_EQ(identity.Value().text, "ZEV130 V2.00");
  // "L" and "1" up, then the answers, the type, 32768 bytes and the checksum
  // down: 32777 characters of 11 bits at 9600 baud.
  EXPECT_GE(rig.clock().Now(), 32777 * 11 * kMicrosPerSecond / 9600);
}

}  // namespace
}  // namespace zev::test
