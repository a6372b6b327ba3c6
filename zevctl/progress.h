// The progress of every board on standard error. On a terminal: one line per
// board (port, operation, bar, percent, bytes or cells, rate, time left) at
// the terminal's width, redrawn at most ten times a second. Elsewhere: one
// plain line at each tenth of the work, up to 100%. Nothing when quiet.
// Boards report from their own threads.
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

// The terminal line of one board in at most `width` columns: label,
// operation, bar, percent, counts, rate and time left, as far as they are
// known at `now`. A long label is shortened first (its end kept), then the
// bar, then the figures go, the least telling first.
std::string ProgressLine(std::string_view label, const Progress& progress, Micros now,
                         std::size_t width);
// The tenth of the work done (0 to 10); 0 while the total is unknown.
int TenthsDone(const Progress& progress);

class ProgressDisplay {
 public:
  using Writer = std::function<void(std::string_view)>;
  // The terminal's width now, asked at each picture.
  using Columns = std::function<std::size_t()>;
  ProgressDisplay(ProgressStyle style, const Clock& clock, Writer write,
                  std::vector<std::string> labels, Columns columns = {});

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
  Columns columns_;
  std::vector<Progress> boards_;
  std::vector<int> tenthsShown_;
  std::mutex mutex_;
  bool drawn_ = false;
  std::size_t drawnColumns_ = 0;
  Micros lastDraw_ = 0;
};

}  // namespace zev::ctl
