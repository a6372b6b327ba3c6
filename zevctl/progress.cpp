#include "zevctl/progress.h"

#include <algorithm>
#include <cstdio>

namespace zev::ctl {

namespace {

constexpr Micros kRedrawInterval = kMicrosPerSecond / 10;
constexpr std::size_t kBarWidth = 20;
// A line that wraps would take two rows, and the redraw would climb one short.
constexpr std::size_t kLineWidth = 79;

std::string Duration(Micros micros) {
  const long long seconds = (micros + kMicrosPerSecond / 2) / kMicrosPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

int TenthsDone(const Progress& progress) {
  if (progress.total == 0) return 0;
  return static_cast<int>(std::min(progress.done, progress.total) * 10 / progress.total);
}

std::string ProgressLine(std::string_view label, const Progress& progress, Micros now) {
  std::string line = std::string(label) + "  " + progress.operation;
  if (progress.total > 0) {
    const std::size_t done = std::min(progress.done, progress.total);
    const std::size_t filled = done * kBarWidth / progress.total;
    line += "  [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%3zu%%  %zu/%zu %s", done * 100 / progress.total, done,
                  progress.total, progress.unit.c_str());
    line += numbers;
    const Micros elapsed = now - progress.started;
    if (done > 0 && elapsed > 0) {
      const double perSecond = static_cast<double>(done) * static_cast<double>(kMicrosPerSecond) /
                               static_cast<double>(elapsed);
      std::snprintf(numbers, sizeof numbers, "  %.0f %s/s", perSecond, progress.unit.c_str());
      line += numbers;
      const auto left = static_cast<Micros>(static_cast<double>(progress.total - done) / perSecond *
                                            static_cast<double>(kMicrosPerSecond));
      line += "  " + Duration(left) + " left";
    }
  }
  if (!progress.note.empty()) line += "  (" + progress.note + ")";
  return line;
}

ProgressDisplay::ProgressDisplay(ProgressStyle style, const Clock& clock, Writer write,
                                 std::vector<std::string> labels)
    : style_(style),
      clock_(clock),
      write_(std::move(write)),
      labels_(std::move(labels)),
      boards_(labels_.size()),
      tenthsShown_(labels_.size(), 0) {}

void ProgressDisplay::Update(std::size_t board, const Progress& progress) {
  if (style_ == ProgressStyle::kNone) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  boards_[board] = progress;
  if (style_ == ProgressStyle::kPlain) {
    const int tenths = TenthsDone(progress);
    if (tenths <= tenthsShown_[board]) return;
    tenthsShown_[board] = tenths;
    char line[160];
    std::snprintf(line, sizeof line, "%s: %s: %d%% (%zu/%zu %s)\n", labels_[board].c_str(),
                  progress.operation.c_str(), tenths * 10, std::min(progress.done, progress.total),
                  progress.total, progress.unit.c_str());
    write_(line);
    return;
  }
  const Micros now = clock_.Now();
  if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
  Draw(now);
}

void ProgressDisplay::Finish() {
  if (style_ != ProgressStyle::kTerminal) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (drawn_) Draw(clock_.Now());
}

void ProgressDisplay::Draw(Micros now) {
  std::string picture;
  // Back to the first board's line, each line redrawn in place.
  if (drawn_) picture += "\x1b[" + std::to_string(boards_.size()) + "F";
  for (std::size_t i = 0; i < boards_.size(); ++i) {
    picture += "\x1b[2K" + ProgressLine(labels_[i], boards_[i], now).substr(0, kLineWidth) + "\n";
  }
  write_(picture);
  drawn_ = true;
  lastDraw_ = now;
}

}  // namespace zev::ctl
