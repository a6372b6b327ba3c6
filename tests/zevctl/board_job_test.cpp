// One board's run in-process: whatever the line or the output file throws,
// the run ends with an outcome, never with an exception.
#include "zevctl/board_job.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/posix_clock.h"
#include "tests/engine/engine_rig.h"

namespace zev::test {
namespace {

using ctl::Command;
using engine::Device;

// An output file whose write fails as `fail` says.
class FailingFile : public OutputFile {
 public:
  explicit FailingFile(std::function<void()> fail) : fail_(std::move(fail)) {}
  void Write(std::string_view) override { fail_(); }
  void Commit() override { committed = true; }
  bool committed = false;

 private:
  std::function<void()> fail_;
};

struct ReadRun {
  ctl::Outcome outcome;
  bool committed = false;
};

ReadRun RunRead(EngineRig& rig, std::function<void()> fail) {
  PosixClock clock;
  ctl::ProgressDisplay display(ctl::ProgressStyle::kNone, clock, [](std::string_view) {}, {""});
  ctl::BoardWatch watch(display, 0, clock);
  FailingFile file(std::move(fail));
  const ctl::Request request{.command = Command::kRead, .device = Device::kEpr1, .file = "E.BIN"};
  ctl::Input input;
  input.name = "E.BIN";
  ReadRun run{ctl::RunOnBoard(request, "2", input, rig.session(), watch, &file), false};
  run.committed = file.committed;
  return run;
}

sim::BoardConfig Eprom() {
  sim::BoardConfig config;
  config.epr1 = sim::PatternEprom(sim::EpromType::k27C64);
  return config;
}

TEST(BoardJob, AFailedWriteOfTheOutputIsAFileError) {
  EngineRig rig(Eprom(), 5 * kMicrosPerSecond);
  const ReadRun run = RunRead(rig, [] {
    throw RuntimeFailure(ErrorNumber::kDiskFull, "E.BIN", "No space left on device");
  });
  EXPECT_EQ(run.outcome.status, 3);
  EXPECT_EQ(run.outcome.result, "file_error");
  EXPECT_EQ(run.outcome.detail, "E.BIN: No space left on device");
  EXPECT_EQ(run.outcome.identity, "ZEV130 V2.00");
  EXPECT_EQ(run.outcome.epromType, "27C64");
  EXPECT_FALSE(run.committed);
}

// Anything else a run meets still ends it with a status and its text.
TEST(BoardJob, AnythingUnexpectedEndsTheRunWithItsText) {
  EngineRig rig(Eprom(), 5 * kMicrosPerSecond);
  const ReadRun run = RunRead(rig, [] { throw std::runtime_error("a fault of its own"); });
  EXPECT_EQ(run.outcome.status, 4);
  EXPECT_EQ(run.outcome.result, "internal_error");
  EXPECT_EQ(run.outcome.detail, "stopped by a fault of zevctl: a fault of its own");
}

// A line error already pending when the identification starts.
TEST(BoardJob, ALineErrorAtTheIdentificationIsALinkError) {
  EngineRig rig(Eprom(), 5 * kMicrosPerSecond);
  rig.line().Inject("x");
  rig.line().FailNextRead(ErrorNumber::kDeviceIoError);
  const ReadRun run = RunRead(rig, [] {});
  EXPECT_EQ(run.outcome.status, 4);
  EXPECT_EQ(run.outcome.result, "line_error");
  EXPECT_EQ(run.outcome.detail.find("(error"), std::string::npos) << run.outcome.detail;
}

// The board's line goes in the middle of a reading: a link error named
// apart from a line error, and no file.
TEST(BoardJob, ALineLostInTheMiddleIsLineLost) {
  EngineRig rig(Eprom(), 5 * kMicrosPerSecond);
  rig.line().LoseAfter(100);
  const ReadRun run = RunRead(rig, [] {});
  EXPECT_EQ(run.outcome.status, 4);
  EXPECT_EQ(run.outcome.result, "line_lost");
  EXPECT_FALSE(run.committed);
}

}  // namespace
}  // namespace zev::test
