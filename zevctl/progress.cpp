#include "zevctl/progress.h"

#include <algorithm>
#include <cstdio>

#include "platform/terminal_lines.h"

namespace zev::ctl {

namespace {

constexpr Micros kRedrawInterval = kMicrosPerSecond / 10;
constexpr std::size_t kBarWidth = 20;
constexpr std::size_t kNarrowBarWidth = 10;
// A label cut shorter than this no longer tells two ports apart: the serial
// numbers in /dev/serial/by-id names end some 18 characters from the end.
constexpr std::size_t kShortestLabel = 20;
constexpr std::string_view kCut = "...";
constexpr std::size_t kUsualColumns = 80;

std::string Duration(Micros micros) {
  const long long seconds = (micros + kMicrosPerSecond / 2) / kMicrosPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

// A label in `width` columns: without its directory, then its end, which
// tells ports apart (by-id names differ last).
std::string Shortened(std::string_view label, std::size_t width) {
  if (label.size() <= width) return std::string(label);
  if (const std::size_t slash = label.rfind('/'); slash != std::string_view::npos) {
    label.remove_prefix(slash + 1);
  }
  if (label.size() <= width) return std::string(label);
  return std::string(kCut) + std::string(label.substr(label.size() - (width - kCut.size())));
}

// The pieces of a line after the label and operation, in the order shown.
struct Figures {
  std::size_t barFilled = 0;  // of kBarWidth
  bool counted = false;       // a total is known: bar, percent and counts
  std::string percent{};
  std::string counts{};
  std::string rate{};
  std::string left{};
  std::string note{};
};

Figures FiguresOf(const Progress& progress, Micros now) {
  Figures figures;
  if (!progress.note.empty()) figures.note = "(" + progress.note + ")";
  if (progress.total == 0) return figures;
  const std::size_t done = std::min(progress.done, progress.total);
  figures.counted = true;
  figures.barFilled = done * kBarWidth / progress.total;
  char text[96];
  figures.percent = std::to_string(done * 100 / progress.total) + "%";
  figures.counts =
      std::to_string(done) + "/" + std::to_string(progress.total) + " " + progress.unit;
  const Micros elapsed = now - progress.started;
  if (done > 0 && elapsed > 0) {
    const double perSecond = static_cast<double>(done) * static_cast<double>(kMicrosPerSecond) /
                             static_cast<double>(elapsed);
    std::snprintf(text, sizeof text, "%.0f %s/s", perSecond, progress.unit.c_str());
    figures.rate = text;
    const auto left = static_cast<Micros>(static_cast<double>(progress.total - done) / perSecond *
                                          static_cast<double>(kMicrosPerSecond));
    figures.left = Duration(left) + " left";
  }
  return figures;
}

std::string Compose(const std::string& label, const Progress& progress, const Figures& figures,
                    std::size_t barWidth) {
  std::string line = label + "  " + progress.operation;
  if (figures.counted) {
    if (barWidth > 0) {
      const std::size_t filled = figures.barFilled * barWidth / kBarWidth;
      line += "  [" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] ";
      // Right-aligned behind the bar, so that it does not shift as it grows.
      line += std::string(4 - std::min<std::size_t>(figures.percent.size(), 4), ' ');
    } else {
      line += "  ";
    }
    line += figures.percent;
    if (!figures.counts.empty()) line += "  " + figures.counts;
  }
  if (!figures.rate.empty()) line += "  " + figures.rate;
  if (!figures.left.empty()) line += "  " + figures.left;
  if (!figures.note.empty()) line += "  " + figures.note;
  return line;
}

}  // namespace

int TenthsDone(const Progress& progress) {
  if (progress.total == 0) return 0;
  return static_cast<int>(std::min(progress.done, progress.total) * 10 / progress.total);
}

std::string ProgressLine(std::string_view label, const Progress& progress, Micros now,
                         std::size_t width) {
  Figures figures = FiguresOf(progress, now);
  std::string line = Compose(std::string(label), progress, figures, kBarWidth);
  if (line.size() <= width) return line;
  const std::size_t over = line.size() - width;
  const std::string name =
      Shortened(label, std::max(kShortestLabel, label.size() > over ? label.size() - over : 0));
  // Then the bar narrower, then gone.
  for (const std::size_t bar : {kBarWidth, kNarrowBarWidth, std::size_t{0}}) {
    line = Compose(name, progress, figures, bar);
    if (line.size() <= width) return line;
  }
  // Then the figures, the least telling first.
  for (std::string* figure : {&figures.counts, &figures.rate, &figures.left, &figures.note}) {
    figure->clear();
    line = Compose(name, progress, figures, 0);
    if (line.size() <= width) return line;
  }
  return line.substr(0, width);
}

ProgressDisplay::ProgressDisplay(ProgressStyle style, const Clock& clock, Writer write,
                                 std::vector<std::string> labels, Columns columns)
    : style_(style),
      clock_(clock),
      write_(std::move(write)),
      labels_(std::move(labels)),
      columns_(std::move(columns)),
      boards_(labels_.size()),
      tenthsShown_(labels_.size(), 0) {}

void ProgressDisplay::Update(std::size_t board, const Progress& progress) {
  if (style_ == ProgressStyle::kNone) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  // A new operation, or a new phase of one, counts its tenths anew.
  if (progress.operation != boards_[board].operation) tenthsShown_[board] = 0;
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
  const std::size_t columns = columns_ ? std::max<std::size_t>(columns_(), 2) : kUsualColumns;
  std::string picture;
  // Back to the first board's line, each line redrawn in place. A terminal
  // made narrower may have folded the old lines over more rows than were
  // drawn, and climbing would overwrite what was there before them: the
  // picture starts afresh below instead.
  if (drawn_ && columns >= drawnColumns_) picture += LinesUp(boards_.size());
  for (std::size_t i = 0; i < boards_.size(); ++i) {
    // One short of the width: a full line leaves the cursor on its last
    // column, where some terminals wrap and the climb comes one short.
    picture += ClearLine() + ProgressLine(labels_[i], boards_[i], now, columns - 1) + "\n";
  }
  write_(picture);
  drawn_ = true;
  drawnColumns_ = columns;
  lastDraw_ = now;
}

}  // namespace zev::ctl
