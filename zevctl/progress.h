// The progress of every board on standard error. On a terminal: one line per
// board (operation, bar, percent, bytes or cells, rate, time left), redrawn
// at most ten times a second. Elsewhere: one plain line at each tenth of the
// work. Nothing when quiet. Boards report from their own threads.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time.h"

namespace zev::ctl {

enum class ProgressStyle { kNone, kTerminal, kPlain };

struct Progress {
  std::string operation{};  // "program mach"
  std::size_t done = 0;
  std::size_t total = 0;  // 0 while unknown
  std::string unit{};     // "bytes", "cells"
  std::string note{};     // what the board waits for, if anything
  Micros started = 0;
};

// The terminal line of one board: label, operation, bar, percent, counts,
// rate and time left, as far as they are known at `now`.
std::string ProgressLine(std::string_view label, const Progress& progress, Micros now);
// The tenth of the work done (0 to 10); 0 while the total is unknown.
int TenthsDone(const Progress& progress);

class ProgressDisplay {
 public:
  using Writer = std::function<void(std::string_view)>;
  ProgressDisplay(ProgressStyle style, const Clock& clock, Writer write,
                  std::vector<std::string> labels);

  // From any board's thread.
  void Update(std::size_t board, const Progress& progress);
  // The last picture, once every board is done.
  void Finish();

 private:
  void Draw(Micros now);

  ProgressStyle style_;
  const Clock& clock_;
  Writer write_;
  std::vector<std::string> labels_;
  std::vector<Progress> boards_;
  std::vector<int> tenthsShown_;
  std::mutex mutex_;
  bool drawn_ = false;
  Micros lastDraw_ = 0;
};

}  // namespace zev::ctl
