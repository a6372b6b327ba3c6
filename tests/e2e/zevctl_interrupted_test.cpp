// zevctl stopped by a signal in the middle of an operation at 9600 baud, then
// at once each command on the board so left: the next run finds the board
// idle or discards what it still sends, and every command succeeds.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_bench.h"

namespace zev::e2e {
namespace {

// Erased but for its last byte: a programming stopped before the end leaves
// the EPROM blank, so every command after it has a blank device to work on.
std::string AlmostErased() {
  std::string image(8192, '\xFF');
  image.back() = '\x42';
  return image;
}

struct Interruption {
  const char* name;
  std::vector<std::string> command;
  const char* progress;  // the signal goes once this is on standard error
};

// Every command that speaks to the board, on a board of blank devices.
const std::vector<std::vector<std::string>>& EveryCommand() {
  static const std::vector<std::vector<std::string>> kCommands = {
      {"identify"},
      {"blank", "epr1"},
      {"blank", "epr2"},
      {"blank", "mach"},
      {"read", "epr1", "E1.BIN"},
      {"read", "epr2", "E2.BIN"},
      {"read", "mach", "M.MAC"},
      {"verify", "epr1", "erased.bin"},
      {"verify", "epr2", "erased.bin"},
      {"verify", "mach", "blank.MAC"},
      {"program", "epr2", "image.bin"},
      {"program", "mach", "blank.MAC"},
      {"erase", "mach"},
  };
  return kCommands;
}

void PrintTo(const Interruption& stop, std::ostream* out) { *out << stop.name; }

class ZevctlInterrupted : public testing::TestWithParam<Interruption> {};

INSTANTIATE_TEST_SUITE_P(
    Runs, ZevctlInterrupted,
    testing::Values(
        Interruption{"Programming", {"program", "epr2", "image.bin"}, "program epr2: 10%"},
        Interruption{"Reading", {"read", "epr1", "stopped.bin"}, "read epr1: 10%"},
        Interruption{"MachVerification", {"verify", "mach", "blank.MAC"}, "verify mach: 10%"}),
    [](const testing::TestParamInfo<Interruption>& run) { return std::string(run.param.name); });

// One board per command, all at once: each stopped, then given its command.
TEST_P(ZevctlInterrupted, EveryCommandRightAfterwardsSucceeds) {
  const Interruption& stop = GetParam();
  Bench bench;
  bench.work.Write("image.bin", AlmostErased());
  bench.work.Write("erased.bin", std::string(8192, '\xFF'));
  // The blank MACH as a .MAC file, read from an unpaced board.
  const std::string quick = bench.Board();
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", quick, "read", "mach", "blank.MAC"}), 0));

  const auto& commands = EveryCommand();
  std::vector<std::string> ports;
  std::vector<std::unique_ptr<CtlProcess>> stopped;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    ports.push_back(
        bench.Board({"--baud", "9600", "--epr1", "27C64:blank", "--epr2", "27C64:blank"}));
    std::vector<std::string> args = {"-p", ports.back()};
    args.insert(args.end(), stop.command.begin(), stop.command.end());
    stopped.push_back(std::make_unique<CtlProcess>(bench.work.Path(), args));
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(ports[i]);
    ASSERT_TRUE(stopped[i]->WaitForError(stop.progress, Millis(20000)));
    const auto signalled = std::chrono::steady_clock::now();
    stopped[i]->Signal(SIGINT);
    const CtlResult result = stopped[i]->Finish(Millis(5000));
    ASSERT_TRUE(Ended(result, 128 + SIGINT));
    // A programming ends its block in flight first: about 80 ms at 9600 baud.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, Millis(1000));
  }

  std::vector<std::unique_ptr<CtlProcess>> next;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::vector<std::string> args = {"-q", "-p", ports[i]};
    args.insert(args.end(), commands[i].begin(), commands[i].end());
    next.push_back(std::make_unique<CtlProcess>(bench.work.Path(), args));
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i][0] + (commands[i].size() > 1 ? " " + commands[i][1] : ""));
    const CtlResult result = next[i]->Finish(Millis(60000));
    EXPECT_TRUE(Ended(result, 0));
    EXPECT_EQ(result.err, "");
    if (commands[i][0] == "identify") {
      EXPECT_EQ(result.out, "ZEV130 V2.00: model 130, switches right\n");
    }
  }
  EXPECT_EQ(bench.work.Read("E1.BIN"), std::string(8192, '\xFF'));
  EXPECT_EQ(bench.work.Read("M.MAC"), bench.work.Read("blank.MAC"));
}

}  // namespace
}  // namespace zev::e2e
