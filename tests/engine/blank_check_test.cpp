/*
 * Runs engine::CheckBlank against the simulated board and compares three things: the result, the
 * characters sent on the wire and the events told to the front end. The first test builds a new
 * rig for each table row from a board configuration. The other two cut the line and inject the
 * board's answers by hand, so that the dialogue stops at a chosen point. Keys are scripted before
 * the call, because CheckBlank keeps control until it returns or throws.
 */
#include "engine/blank_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/engine_rig.h"

namespace zev::test {
namespace {

using engine::Device;
using engine::EventKind;
using engine::FailureKind;
using engine::Step;
using sim::EpromType;

TEST(EngineCheckBlank, EachBoardBehaviourGivesItsResultAndWire) {
  struct Case {
    const char* name;
    Device target;
    // Changes a default BoardConfig. The rows that change nothing rely on its defaults: an empty
    // EPR2 socket gives kWrongSwitch, and the MACH reads as blank.
    std::function<void(sim::BoardConfig&)> board;
    const char* keys;  // pressed once the board has nothing more to say
    const char* sent;
    std::optional<FailureKind> failure;
    // An empty string expects the event to come with a null type, which RecordingFrontEnd stores
    // as "".
    const char* typeReported;   // nullptr: no type event
    std::string address = {};   // of a programmed EPROM
    std::string received = {};  // a wrong echo or an unexpected verdict
  };
  // Sixteen erased bytes fill 0000 to 000F, so the first programmed byte is at offset 16, reported
  // as hexadecimal 0010. Adding the character '\0' appends a real zero byte, where a "\0" literal
  // would append nothing.
  const std::string programmedAt10 = std::string(16, '\xFF') + '\0';
  const Case kCases[] = {
      {"EPR2 blank 27C256", Device::kEpr2,
       [](auto& b) { b.epr2 = sim::BlankEprom(EpromType::k27C256); }, "", "V2", std::nullopt,
       "27C256"},
      {"EPR1 27C64 programmed from 0010", Device::kEpr1,
       [&](auto& b) { b.epr1 = sim::EpromFromBytes(EpromType::k27C64, programmedAt10); }, "", "V1",
       FailureKind::kNotBlank, "27C64", "0010"},
      {"EPR1 switch wrong", Device::kEpr1, [](auto& b) { b.switchWrong = true; }, "", "V1",
       FailureKind::kWrongSwitch, nullptr},
      {"EPR2 empty socket", Device::kEpr2, [](auto&) {}, "", "V2", FailureKind::kWrongSwitch,
       nullptr},
      {"EPR2 type X, blank", Device::kEpr2,
       [](auto& b) {
         // The contents are blank and the type character alone is unknown, so the check still
         // succeeds, with a null type in both the event and the result.
         b.epr2 = sim::BlankEprom(EpromType::k27C64);
         b.faults.typeCharacter = 'X';
       },
       "", "V2", std::nullopt, ""},
      {"MACH blank", Device::kMach, [](auto&) {}, "", "VM", std::nullopt, nullptr},
      {"MACH programmed", Device::kMach, [](auto& b) { b.mach = sim::ZeroMach(); }, "", "VM",
       FailureKind::kNotBlank, nullptr},
      {"MACH switch wrong", Device::kMach, [](auto& b) { b.switchWrong = true; }, "", "VM",
       FailureKind::kWrongSwitch, nullptr},
      {"wrong echo of V", Device::kMach, [](auto& b) { b.faults.wrongEcho["V"] = 'X'; }, "", "V",
       FailureKind::kWrongEcho, nullptr, "", "X"},
      {"wrong echo of the socket", Device::kEpr1, [](auto& b) { b.faults.wrongEcho["V1"] = '2'; },
       "", "V1", FailureKind::kWrongEcho, nullptr, "", "2"},
      {"silent after V", Device::kMach, [](auto& b) { b.faults.silentAfter = "V"; }, "k", "VM",
       FailureKind::kInterrupted, nullptr},
      {"silent after the socket", Device::kEpr1, [](auto& b) { b.faults.silentAfter = "V1"; }, "k",
       "V1", FailureKind::kInterrupted, nullptr},
      // The stray byte is an unknown type, and the type character a verdict
      // the board should not give.
      {"stray byte after the socket", Device::kEpr1,
       [](auto& b) {
         b.epr1 = sim::BlankEprom(EpromType::k27C64);
         // The '#' shifts the answers by one place: it is taken as the type, and the real type
         // character '1' is then taken as the verdict, hence the "1" expected as received.
         b.faults.strayByteAfter["V1"] = '#';
       },
       "", "V1", FailureKind::kDialogueProblem, "", "", "1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    c.board(config);
    EngineRig rig(config);
    rig.keys().Type(c.keys);

    const auto result = engine::CheckBlank(rig.session(), c.target, rig.frontEnd());

    EXPECT_EQ(KindOf(result), c.failure);
    EXPECT_EQ(rig.Sent(), c.sent);
    const std::vector<Told> types = rig.frontEnd().Of(EventKind::kEpromType);
    if (c.typeReported == nullptr) {
      EXPECT_TRUE(types.empty());
    } else {
      // An assertion that stops the test, since types[0] below must exist.
      ASSERT_EQ(types.size(), 1u);
      EXPECT_EQ(types[0].type, c.typeReported);
      // A failed result has no value to look at, so there the event alone shows the type.
      if (result.Ok()) {
        EXPECT_EQ(result.Value().type == nullptr ? "" : std::string(result.Value().type->name),
                  c.typeReported);
      }
    }
    // Rows that leave out address and received expect them empty, so a failure that fills in a
    // field it should not is caught too.
    if (!result.Ok()) {
      EXPECT_EQ(result.Error().address, c.address);
      EXPECT_EQ(result.Error().received, c.received);
    }
    // A "k" still there would mean that something other than the key ended the wait.
    EXPECT_EQ(rig.keys().KeysLeft(), 0u);
  }
}

TEST(EngineCheckBlank, AProgrammedEpromIsToldBeforeItsAddressIsAwaited) {
  // "V", "1", the type and "N", but never the address: the event has come,
  // and the wait for the four characters is one no key ends.
  EngineRig rig;
  rig.line().cut = true;
  // 'V' and the first '1' answer the two characters sent, the second '1' is the type and 'N' the
  // verdict.
  rig.line().Inject("V11N");
  rig.keys().Type("k");
  EXPECT_THROW(engine::CheckBlank(rig.session(), Device::kEpr1, rig.frontEnd()), WaitNeverEnds);
  EXPECT_EQ(rig.frontEnd().Of(EventKind::kNotBlankReported).size(), 1u);
  // StopRequested is what takes a key from the keyboard, so the key left over shows that this wait
  // did not end through it.
  EXPECT_EQ(rig.keys().KeysLeft(), 1u);
}

TEST(EngineCheckBlank, AKeyEndsEachOfTheFourWaitsAtItsStep) {
  struct Case {
    const char* answers;  // what the board has sent when the key comes
    Step step;
    char command;
  };
  // The answers grow by one character per row, so the key finds the engine waiting for the echo of
  // 'V', the echo of '2', the type and the verdict. The command is the character whose echo is
  // missing, and 0 once both echoes have come.
  const Case kCases[] = {
      {"", Step::kCommand, 'V'},
      {"V", Step::kCommand, '2'},
      {"V2", Step::kReply, 0},
      {"V23", Step::kReply, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answers);
    EngineRig rig;
    rig.line().cut = true;
    rig.line().Inject(c.answers);
    rig.keys().Type("k");
    const auto result = engine::CheckBlank(rig.session(), Device::kEpr2, rig.frontEnd());
    ASSERT_EQ(KindOf(result), FailureKind::kInterrupted);
    EXPECT_EQ(result.Error().step, c.step);
    EXPECT_EQ(result.Error().command, c.command);
  }
}

}  // namespace
}  // namespace zev::test
