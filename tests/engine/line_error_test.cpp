// A line error (a framing or break error of the far end, an overflow, a lost
// line) at any step of any operation is that operation's typed failure: no
// exception reaches the front end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/blank_check.h"
#include "engine/erase_mach.h"
#include "engine/identify.h"
#include "engine/program_epr2.h"
#include "engine/program_mach.h"
#include "engine/read_device.h"
#include "engine/verify_eprom.h"
#include "engine/verify_mach.h"
#include "tests/engine/engine_rig.h"
#include "tests/engine/mach_image_of.h"

namespace zev::test {
namespace {

using engine::CheckBlank;
using engine::CheckLink;
using engine::Device;
using engine::EraseMach;
using engine::FailureKind;
using engine::FlushReceiveBuffer;
using engine::Identify;
using engine::ProgramEpr2;
using engine::ProgramMach;
using engine::ReadEprom;
using engine::ReadMach;
using engine::Socket;
using engine::VerifyEprom;
using engine::VerifyMach;
using sim::EpromType;

// Drops the value type of a result, so that operations returning different Result<T> fit the one
// Operation signature. The failure is returned as a copy because the result passed in is usually a
// temporary.
template <typename T>
std::optional<engine::Failure> FailureOf(const engine::Result<T>& result) {
  if (result.Ok()) return std::nullopt;
  return result.Error();
}

using Operation = std::function<std::optional<engine::Failure>(EngineRig&)>;

// A board on which every operation succeeds: EPR1 holds a pattern to read,
// EPR2 and the MACH are blank.
sim::BoardConfig Board() {
  sim::BoardConfig config;
  // The same pattern that EntryPoints uses as its epr1 image, so "verify epr1" finds equal
  // contents. EPR2 has the same type, so that image also fits it when "program epr2" writes it.
  config.epr1 = sim::PatternEprom(EpromType::k27C64);
  config.epr2 = sim::BlankEprom(EpromType::k27C64);
  return config;
}

// A named operation with its arguments already bound; it needs nothing but a rig, so the tests can
// run each one on a new board.
struct EntryPoint {
  const char* name;
  Operation run;
};

// Every operation a front end can call.
std::vector<EntryPoint> EntryPoints() {
  // These images are static because the lambdas below use them after this function has returned.
  // Statics need no capture, while references to ordinary locals would dangle.
  static const std::string epr1 = sim::PatternEprom(EpromType::k27C64).contents;
  // Matches the MACH that Board leaves blank, so "verify mach" succeeds on a board without faults.
  static const std::unique_ptr<MachImageTable> blank = ImageOf(sim::BlankMach(), BoardModel::k130);
  static const std::unique_ptr<MachImageTable> pattern =
      ImageOf(sim::PatternMach(), BoardModel::k130);
  using R = EngineRig;
  // An operation added here is run by both tests. It must succeed on Board(), or the fault-free
  // run in the second test fails.
  return {
      {"identify", [](R& r) { return FailureOf(Identify(r.session(), r.frontEnd())); }},
      {"link check", [](R& r) { return FailureOf(CheckLink(r.session(), r.frontEnd())); }},
      {"flush", [](R& r) { return FailureOf(FlushReceiveBuffer(r.session(), r.frontEnd())); }},
      {"blank epr2",
       [](R& r) { return FailureOf(CheckBlank(r.session(), Device::kEpr2, r.frontEnd())); }},
      {"blank mach",
       [](R& r) { return FailureOf(CheckBlank(r.session(), Device::kMach, r.frontEnd())); }},
      {"read epr1",
       [](R& r) { return FailureOf(ReadEprom(r.session(), Socket::kEpr1, r.frontEnd())); }},
      {"read epr2",
       [](R& r) { return FailureOf(ReadEprom(r.session(), Socket::kEpr2, r.frontEnd())); }},
      {"read mach", [](R& r) { return FailureOf(ReadMach(r.session(), r.frontEnd())); }},
      {"verify epr1",
       [](R& r) { return FailureOf(VerifyEprom(r.session(), Socket::kEpr1, epr1, r.frontEnd())); }},
      {"verify mach",
       [](R& r) {
         return FailureOf(VerifyMach(r.session(), *blank, BoardModel::k130, r.frontEnd()));
       }},
      {"program epr2",
       [](R& r) { return FailureOf(ProgramEpr2(r.session(), epr1, r.frontEnd())); }},
      {"program mach",
       [](R& r) {
         return FailureOf(ProgramMach(r.session(), *pattern, BoardModel::k130,
                                      MachProtection::kClear, r.frontEnd()));
       }},
      {"erase mach", [](R& r) { return FailureOf(EraseMach(r.session(), r.frontEnd())); }},
  };
}

TEST(EngineLineErrors, EveryOperationReturnsALineErrorAtItsFirstExchange) {
  struct Fault {
    const char* name;
    // Applied after the rig is built. The EngineRig constructor has opened the link by then, so
    // the fault meets the operation and not the opening.
    std::function<void(SimLine&)> set;
    ErrorNumber number;
  };
  const Fault kFaults[] = {
      // A far framing or break error, with bytes of an earlier exchange still waiting.
      {"line error pending",
       [](SimLine& line) {
         // The waiting bytes also give "flush" something to read; on a quiet line it would never
         // meet the error.
         line.Inject("late");
         line.FailNextRead(ErrorNumber::kDeviceIoError);
       },
       ErrorNumber::kDeviceIoError},
      {"overflow pending",
       [](SimLine& line) {
         line.Inject("late");
         line.FailNextRead(ErrorNumber::kCommBufferOverflow);
       },
       ErrorNumber::kCommBufferOverflow},
      {"line lost", [](SimLine& line) { line.LoseAfter(0); }, ErrorNumber::kDeviceIoError},
  };
  for (const EntryPoint& entry : EntryPoints()) {
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE(std::string(entry.name) + ", " + fault.name);
      // A new rig for each pair of operation and fault, so no bytes or pending errors carry over
      // from the one before.
      EngineRig rig(Board());
      fault.set(rig.line());
      std::optional<engine::Failure> failure;
      // The variable is declared outside the macro so that the failure can still be examined after
      // the call.
      ASSERT_NO_THROW(failure = entry.run(rig));
      // Must stop the test here when there is no failure, because the next lines dereference it.
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->kind, FailureKind::kLineError);
      EXPECT_EQ(failure->error, fault.number);
    }
  }
}

// The error at the first read, the last, and reads spread between them.
TEST(EngineLineErrors, ALineErrorAtAnyReadEndsTheOperationTyped) {
  for (const EntryPoint& entry : EntryPoints()) {
    SCOPED_TRACE(entry.name);
    std::size_t reads = 0;
    {
      // A run without faults counts the reads of the complete dialogue. It has to succeed, since
      // an operation that ended early would give too low a count and leave its later steps
      // untested.
      EngineRig clean(Board());
      ASSERT_EQ(entry.run(clean), std::nullopt);
      reads = clean.line().Reads();
    }
    // A flush on a quiet line reads nothing; the first test has it read.
    if (std::string_view(entry.name) == "flush") continue;
    ASSERT_GT(reads, 0u);
    // Spreads about 25 points over long operations: 1000 reads give a stride of 40 and the
    // positions 0, 40, ... 960. With 15 reads the division gives 0, which would keep the loop from
    // advancing, so the minimum of 1 tries each read.
    const std::size_t stride = std::max<std::size_t>(1, reads / 25);
    for (std::size_t before = 0; before < reads; before += stride) {
      // The last read is named separately because the stride can step over it: with 1000 reads the
      // loop stops at 960 and would miss 999.
      for (const std::size_t at : {before, reads - 1}) {
        SCOPED_TRACE(at);
        EngineRig rig(Board());
        // The second argument is the number of reads that succeed first: 0 makes the first read
        // fail, reads - 1 the last one.
        rig.line().FailNextRead(ErrorNumber::kDeviceIoError, at);
        std::optional<engine::Failure> failure;
        ASSERT_NO_THROW(failure = entry.run(rig));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, FailureKind::kLineError);
        // The failing read is counted too, hence at + 1. A higher count would mean that the
        // operation went on reading after the error.
        EXPECT_EQ(rig.line().Reads(), at + 1);
      }
    }
  }
}

}  // namespace
}  // namespace zev::test
