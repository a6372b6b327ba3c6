// zevctl started with its standard streams closed or failing, and stopped by
// each signal that ends a process: nothing of its own lands in another
// file, a failed write is a file error, and every stop leaves no temporary
// and writes the record.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_bench.h"

namespace zev::e2e {
namespace {

using json = nlohmann::json;

// Progress lines and result lines would have gone into the image, or the
// data into zevctl's own descriptors: the image is the EPROM's bytes alone.
TEST(ZevctlStreams, ClosedStreamsTakeNoFileOfOurs) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  const std::vector<std::vector<int>> kClosed = {{2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : kClosed) {
    SCOPED_TRACE(closed.size());
    const CtlResult result = bench.Run({"-p", port, "read", "epr1", "E.BIN"}, {.closed = closed});
    ASSERT_TRUE(Ended(result, 0));
    EXPECT_TRUE(SameBytes(bench.work.Read("E.BIN"), PatternEprom(8192)));
    EXPECT_EQ(bench.work.Names(), std::vector<std::string>{"E.BIN"});
  }
  // All three closed, the data to standard output: it goes nowhere, and
  // the run still succeeds without touching a file.
  ASSERT_TRUE(Ended(bench.Run({"-p", port, "read", "epr1", "-"}, {.closed = {0, 1, 2}}), 0));
  EXPECT_EQ(bench.work.Names(), std::vector<std::string>{"E.BIN"});
}

TEST(ZevctlStreams, AFailedWriteOfStandardOutputIsAFileError) {
  Bench bench;
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  const CtlResult line = bench.Run({"-p", port, "identify"}, {.outputFile = "/dev/full"});
  ASSERT_TRUE(Ended(line, 3));
  EXPECT_EQ(line.err, "zevctl: cannot write standard output: No space left on device\n");
  const CtlResult asJson =
      bench.Run({"--json", "-p", port, "blank", "mach"}, {.outputFile = "/dev/full"});
  ASSERT_TRUE(Ended(asJson, 3));
  const CtlResult data =
      bench.Run({"-q", "-p", port, "read", "epr1", "-"}, {.outputFile = "/dev/full"});
  ASSERT_TRUE(Ended(data, 3));
  EXPECT_NE(data.err.find("cannot write standard output: No space left on device"),
            std::string::npos)
      << data.err;
}

// Each signal that ends a process, mid-reading at 9600 baud (a 27C64 takes
// 9 s): the status is 128 and its number, no file or temporary is left, the
// record says which signal. SIGPIPE is not one of them: the run goes on.
TEST(ZevctlStreams, EachStopSignalEndsTheRunCleanly) {
  struct Case {
    int signal;
    const char* name;
  };
  const Case kCases[] = {{SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
                         {SIGUSR1, "SIGUSR1"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    const std::string port = bench.Board({"--baud", "9600", "--epr1", "27C64:pattern"});
    CtlProcess run(bench.work.Path(), {"--log", "run.log", "-p", port, "read", "epr1", "E.BIN"});
    ASSERT_TRUE(run.WaitForError("read epr1: 10%", Millis(15000)));
    run.Signal(c.signal);
    const CtlResult result = run.Finish(Millis(5000));
    ASSERT_TRUE(Ended(result, 128 + c.signal));
    EXPECT_NE(result.err.find(port + ": stopped: " + c.name), std::string::npos) << result.err;
    EXPECT_EQ(bench.work.Names(), std::vector<std::string>{"run.log"});
    const json record = json::parse(*bench.work.Read("run.log"));
    EXPECT_EQ(record["result"], "signal");
    EXPECT_EQ(record["detail"], c.name);
  }
}

TEST(ZevctlStreams, SigpipeIsIgnored) {
  Bench bench;
  const std::string port = bench.Board({"--baud", "9600", "--epr1", "27C64:pattern"});
  CtlProcess run(bench.work.Path(), {"-p", port, "read", "epr1", "E.BIN"});
  ASSERT_TRUE(run.WaitForError("read epr1: 10%", Millis(15000)));
  run.Signal(SIGPIPE);
  const CtlResult result = run.Finish(Millis(20000));
  ASSERT_TRUE(Ended(result, 0));
  EXPECT_TRUE(SameBytes(bench.work.Read("E.BIN"), PatternEprom(8192)));
}

}  // namespace
}  // namespace zev::e2e
