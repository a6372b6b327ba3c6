#include "zevctl/progress.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_world.h"

namespace zev::ctl {
namespace {

TEST(ProgressLine, OperationBarPercentCountsRateAndTimeLeft) {
  // A quarter in 2 s: 4096 bytes a second, 24576 bytes left take 6 s.
  const Progress progress{"read epr1", 8192, 32768, "bytes", "", 0};
  EXPECT_EQ(
      ProgressLine("COM2", progress, 2 * kMicrosPerSecond, 120),
      "COM2  read epr1  [#####...............]  25%  8192/32768 bytes  4096 bytes/s  0:06 left");
  const Progress waiting{"program mach", 0, 8784, "cells", "set the board's switch", 0};
  EXPECT_EQ(
      ProgressLine("COM1", waiting, kMicrosPerSecond, 120),
      "COM1  program mach  [....................]   0%  0/8784 cells  (set the board's switch)");
  EXPECT_EQ(ProgressLine("COM1", {"identify"}, 0, 79), "COM1  identify");
}

// Half of the MACH in 20 s: 110 cells a second, 20 s left. The port's name
// gives way first (its directory, then its start), then the bar, then the
// counts and the rate.
TEST(ProgressLine, FitsTheTerminalsWidth) {
  const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ-if00-port0";
  const Progress half{"program mach", 2196, 4392, "cells", "", 0};
  const Micros now = 20 * kMicrosPerSecond;
  struct Case {
    std::string label;
    std::size_t width;
    std::string line;
  };
  const Case kCases[] = {
      {byId, 145,
       byId +
           "  program mach  [##########..........]  50%  2196/4392 cells  110 cells/s  0:20 left"},
      {byId, 131,
       "usb-FTDI_FT232R_USB_UART_A10KXYZ-if00-port0  program mach  [##########..........]  50%  "
       "2196/4392 cells  110 cells/s  0:20 left"},
      {byId, 79, "...10KXYZ-if00-port0  program mach  50%  110 cells/s  0:20 left"},
      {byId, 59, "...10KXYZ-if00-port0  program mach  50%  0:20 left"},
      {"COM2", 79,
       "COM2  program mach  [#####.....]  50%  2196/4392 cells  110 cells/s  0:20 left"},
      {"COM2", 59, "COM2  program mach  50%  110 cells/s  0:20 left"},
      {"COM2", 23, "COM2  program mach  50%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.width);
    const std::string line = ProgressLine(c.label, half, now, c.width);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), c.width);
  }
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

// Each picture at the width of the moment, one column short. Narrower, the
// old lines may have folded: the picture starts afresh instead of climbing.
TEST(ProgressDisplay, FollowsTheTerminalsWidth) {
  test::FakeClock clock;
  std::size_t columns = 30;
  std::vector<std::string> pictures;
  ProgressDisplay display(
      ProgressStyle::kTerminal, clock, [&](std::string_view text) { pictures.emplace_back(text); },
      {"COM2"}, [&] { return columns; });
  const Progress half{"read epr1", 4096, 8192, "bytes", "", 0};
  display.Update(0, half);
  columns = 60;
  clock.AdvanceTo(kMicrosPerSecond);
  display.Update(0, half);
  columns = 40;
  clock.AdvanceTo(2 * kMicrosPerSecond);
  display.Update(0, half);
  ASSERT_EQ(pictures.size(), 3u);
  // At 0 s no rate is known yet; at 1 s 4096 bytes a second, at 2 s 2048.
  EXPECT_EQ(pictures[0], "\x1b[2KCOM2  read epr1  50%\n");
  EXPECT_EQ(pictures[1], "\x1b[1F\x1b[2KCOM2  read epr1  50%  4096 bytes/s  0:01 left\n");
  EXPECT_EQ(pictures[2], "\x1b[2KCOM2  read epr1  50%  0:02 left\n");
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
