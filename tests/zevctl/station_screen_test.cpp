// The station's status screen as lines: what it shows, and what goes first
// when the terminal is small.
#include "zevctl/station_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev::ctl {
namespace {

ScreenState TwoBoards() {
  ScreenState state;
  state.job = "controller-v3";
  state.image = "fw.bin";
  state.sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  state.tally = {3, 1, 497};
  state.boards = {{"/dev/ttyUSB0", 1002, "ok"},
                  {"/dev/ttyUSB1", 1003, "failed block_failed: programming: block 3"}};
  state.passed = false;
  return state;
}

TEST(StationScreen, ShowsTheJobTheCountsEachBoardAndTheRoundsWord) {
  const std::vector<std::string> expected = {
      " job controller-v3",
      " image fw.bin   sha256 ba7816bf8f01",
      " good 3   failed 1   yield 75.0%   remaining 497",
      "",
      " PORT                     SERIAL       LAST RESULT",
      " /dev/ttyUSB0             1002         ok",
      " /dev/ttyUSB1             1003         failed block_failed: programming: block 3",
      "",
      " #####   ###   #####  #      ",
      " #      #   #    #    #      ",
      " ####   #####    #    #      ",
      " #      #   #    #    #      ",
      " #      #   #  #####  #####  ",
      "",
      " Enter: next parts   q: stop",
  };
  EXPECT_EQ(ScreenLines(TwoBoards(), 25, 80), expected);

  // While a round runs: no word, the boards at work, no prompt.
  ScreenState running = TwoBoards();
  running.running = true;
  running.boards[1].running = true;
  const std::vector<std::string> lines = ScreenLines(running, 25, 80);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6], " /dev/ttyUSB1             1003         programming...");
  EXPECT_EQ(lines.back(), " programming...");
}

TEST(StationScreen, ASmallTerminalLosesTheWordThenBoardsButKeepsThePrompt) {
  ScreenState state = TwoBoards();
  // 15 rows hold it all; 14 lose the word; 8 lose a board too.
  EXPECT_EQ(ScreenLines(state, 15, 80).size(), 15u);
  const std::vector<std::string> fourteen = ScreenLines(state, 14, 80);
  ASSERT_EQ(fourteen.size(), 9u);
  EXPECT_EQ(fourteen.back(), " Enter: next parts   q: stop");
  const std::vector<std::string> eight = ScreenLines(state, 8, 80);
  ASSERT_EQ(eight.size(), 8u);
  EXPECT_EQ(eight[5], " /dev/ttyUSB0             1002         ok");
  EXPECT_EQ(eight.back(), " Enter: next parts   q: stop");
  // Every line within the width.
  for (const std::string& line : ScreenLines(state, 25, 20)) EXPECT_LE(line.size(), 20u) << line;
  // Before any part: no yield, no serial, no word.
  ScreenState first;
  first.job = "j";
  first.boards = {{"1"}};
  const std::vector<std::string> start = ScreenLines(first, 25, 80);
  EXPECT_EQ(start[2], " good 0   failed 0   yield -");
  EXPECT_EQ(start[5], " 1                        -            ");
  EXPECT_EQ(start.size(), 8u);
}

}  // namespace
}  // namespace zev::ctl
