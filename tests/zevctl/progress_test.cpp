#include "zevctl/progress.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_world.h"

namespace zev::ctl {
namespace {

TEST(ProgressLine, OperationBarPercentCountsRateAndTimeLeft) {
  // A quarter in 2 s: 4096 bytes a second, 24576 bytes left take 6 s.
  const Progress progress{"read epr1", 8192, 32768, "bytes", "", 0};
  EXPECT_EQ(
      ProgressLine("COM2", progress, 2 * kMicrosPerSecond),
      "COM2  read epr1  [#####...............]  25%  8192/32768 bytes  4096 bytes/s  0:06 left");
  const Progress waiting{"program mach", 0, 8784, "cells", "set the board's switch", 0};
  EXPECT_EQ(
      ProgressLine("COM1", waiting, kMicrosPerSecond),
      "COM1  program mach  [....................]   0%  0/8784 cells  (set the board's switch)");
  EXPECT_EQ(ProgressLine("COM1", {"identify"}, 0), "COM1  identify");
}

TEST(ProgressDisplay, PlainLinesComeOncePerTenth) {
  test::FakeClock clock;
  std::string written;
  ProgressDisplay display(ProgressStyle::kPlain, clock,
                          [&](std::string_view text) { written += text; }, {"COM2"});
  for (std::size_t done = 0; done <= 1000; done += 50) {
    display.Update(0, {"read mach", done, 1000, "cells", "", 0});
  }
  std::string expected;
  for (int tenth = 1; tenth <= 10; ++tenth) {
    expected += "COM2: read mach: " + std::to_string(tenth * 10) + "% (" +
                std::to_string(tenth * 100) + "/1000 cells)\n";
  }
  EXPECT_EQ(written, expected);
}

TEST(ProgressDisplay, ATerminalIsRedrawnAtMostTenTimesASecond) {
  test::FakeClock clock;
  int pictures = 0;
  std::string last;
  ProgressDisplay display(ProgressStyle::kTerminal, clock,
                          [&](std::string_view text) {
                            ++pictures;
                            last = text;
                          },
                          {"A", "B"});
  // 100 updates over one second.
  for (int i = 0; i < 100; ++i) {
    display.Update(static_cast<std::size_t>(i % 2), {"blank", 0, 0, "", "", 0});
    clock.AdvanceTo(clock.Now() + 10 * kMicrosPerMilli);
  }
  EXPECT_LE(pictures, 11);
  EXPECT_GE(pictures, 9);
  // Each picture climbs back over both lines and redraws them.
  EXPECT_EQ(last, "\x1b[2F\x1b[2KA  blank\n\x1b[2KB  blank\n");
  const std::string before = last;
  display.Finish();
  EXPECT_EQ(last, before);
}

TEST(ProgressDisplay, QuietShowsNothing) {
  test::FakeClock clock;
  bool written = false;
  ProgressDisplay display(ProgressStyle::kNone, clock, [&](std::string_view) { written = true; },
                          {"A"});
  display.Update(0, {"read mach", 1000, 1000, "cells", "", 0});
  display.Finish();
  EXPECT_FALSE(written);
}

}  // namespace
}  // namespace zev::ctl
