/*
 * Keeps one ScreenState and redraws the whole terminal from it at each event. A round runs from
 * AwaitGo through RoundStarted and a PartEnded for each finished part to RoundEnded, and each of
 * these updates state_ under mutex_ and calls Draw before letting go, since parts end on the
 * boards' own threads. ScreenLines turns the state and a terminal size into text without touching
 * the terminal, and Draw writes that text out.
 */
#include "zevctl/station_screen.h"

#include <array>

namespace zev::ctl {

namespace {

// Bounds each wait for a key, so AwaitGo looks for a resize about five times a second even when
// nobody types.
constexpr Micros kKeyWait = 200 * kMicrosPerMilli;
constexpr std::size_t kPortColumn = 24;
constexpr std::size_t kSerialColumn = 12;
constexpr std::string_view kPrompt = "Enter: next parts   q: stop";
constexpr std::string_view kRunning = "programming...";

// Five rows of five columns a letter.
using Letter = std::array<std::string_view, 5>;
constexpr Letter kP = {"#### ", "#   #", "#### ", "#    ", "#    "};
constexpr Letter kA = {" ### ", "#   #", "#####", "#   #", "#   #"};
constexpr Letter kS = {" ####", "#    ", " ### ", "    #", "#### "};
constexpr Letter kF = {"#####", "#    ", "#### ", "#    ", "#    "};
constexpr Letter kI = {"#####", "  #  ", "  #  ", "  #  ", "#####"};
constexpr Letter kL = {"#    ", "#    ", "#    ", "#    ", "#####"};

// Each row is one space, then five columns and two spaces for each letter: 1 + 4 * 7 = 29 columns.
// Both words have four letters, so one array type serves for either.
std::vector<std::string> LargeWord(bool passed) {
  const std::array<const Letter*, 4> word = passed
                                                ? std::array<const Letter*, 4>{&kP, &kA, &kS, &kS}
                                                : std::array<const Letter*, 4>{&kF, &kA, &kI, &kL};
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < 5; ++row) {
    std::string line = " ";
    for (const Letter* letter : word) line += std::string((*letter)[row]) + "  ";
    rows.push_back(line);
  }
  return rows;
}

// A text longer than the width is kept whole, and the added space still parts it from the next
// column. A serial of "123" at width 12 takes 13 characters.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text + " ";
}

}  // namespace

std::vector<std::string> ScreenLines(const ScreenState& state, std::size_t rows,
                                     std::size_t columns) {
  const Tally& tally = state.tally;
  std::vector<std::string> head = {
      " job " + state.job, " image " + state.image + "   sha256 " + state.sha256.substr(0, 12),
      " good " + std::to_string(tally.good) + "   failed " + std::to_string(tally.failed) + "   " +
          YieldText(tally) +
          (tally.remaining ? "   remaining " + std::to_string(*tally.remaining) : ""),
      "", " " + Padded("PORT", kPortColumn) + Padded("SERIAL", kSerialColumn) + "LAST RESULT"};
  std::vector<std::string> boards;
  for (const ScreenBoard& board : state.boards) {
    const std::string serial = board.serial ? std::to_string(*board.serial) : "-";
    // A running board hides its former result, while its former serial stays until PartEnded
    // replaces it.
    const std::string result = board.running ? std::string(kRunning) : board.result;
    boards.push_back(" " + Padded(board.port, kPortColumn) + Padded(serial, kSerialColumn) +
                     result);
  }
  std::vector<std::string> word;
  // passed keeps the last round's verdict during the next round, so running must be checked too.
  if (state.passed && !state.running) {
    word.emplace_back();
    const std::vector<std::string> large = LargeWord(*state.passed);
    word.insert(word.end(), large.begin(), large.end());
  }
  const std::vector<std::string> foot = {"", " " + std::string(state.running ? kRunning : kPrompt)};

  // What does not fit goes: the large word first, then the last boards.
  const std::size_t fixed = head.size() + foot.size();
  // The head has 5 lines, the foot 2, and the word 6 with its blank line. Three boards then need
  // 16 rows; at 15 the word goes as a whole.
  if (fixed + boards.size() + word.size() > rows) word.clear();
  // The sizes are unsigned, so rows - fixed would wrap round below 7 rows. With 9 rows, two boards
  // stay.
  if (fixed + boards.size() > rows) boards.resize(rows > fixed ? rows - fixed : 0);
  std::vector<std::string> lines = head;
  lines.insert(lines.end(), boards.begin(), boards.end());
  lines.insert(lines.end(), word.begin(), word.end());
  lines.insert(lines.end(), foot.begin(), foot.end());
  // Reached only below 7 rows, when the boards are gone already. Lines go from the top, so the
  // prompt stays longest.
  if (lines.size() > rows)
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(rows));
  for (std::string& line : lines) {
    if (line.size() > columns) line.resize(columns);
  }
  return lines;
}

// Members are built in the order the class declares them, so waiter_ and sink_ must stay declared
// before tones_, which takes both.
StationScreen::StationScreen(const station::CheckedJob& checked,
                             const std::vector<std::string>& ports, const StopSignals& signals,
                             const Clock& clock)
    : signals_(signals),
      waiter_(clock, signals),
      sink_(OpenSoundDevice()),
      tones_(clock, waiter_, *sink_) {
  state_.job = checked.job.name;
  state_.image = checked.job.image;
  state_.sha256 = checked.imageSha256;
  // Boards stand in the order of ports, so a board's index from the station serves directly as an
  // index here.
  for (const std::string& port : ports) state_.boards.push_back({port});
}

void StationScreen::Draw() {
  const TerminalSize size = terminal_.Size();
  // Moves the cursor to the top left and overwrites instead of clearing first, which would
  // flicker. Each line then clears its own tail, and the last escape clears what an earlier,
  // taller picture left below.
  std::string picture = "\x1b[H";
  const std::vector<std::string> lines = ScreenLines(state_, size.rows, size.columns);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // No line end after the last row, which would scroll the screen.
    picture += lines[i] + "\x1b[K" + (i + 1 < lines.size() ? "\r\n" : "");
  }
  picture += "\x1b[J";
  terminal_.Write(picture);
}

// Returns kGo or kStop only. The mutex is held just while drawing, not during the wait for a key.
Answer StationScreen::AwaitGo(const Tally& tally) {
  {
    const std::lock_guard lock(mutex_);
    state_.tally = tally;
    Draw();
  }
  for (;;) {
    const std::optional<char> key = terminal_.ReadKey(signals_, kKeyWait);
    // Looked at before the key, so a resize is drawn even when the wait brought no key.
    if (terminal_.TakeResized()) {
      const std::lock_guard lock(mutex_);
      Draw();
    }
    if (!key) continue;
    if (*key == '\r' || *key == '\n') return Answer::kGo;
    if (*key == 'q' || *key == 'Q') return Answer::kStop;
  }
}

void StationScreen::RoundStarted(const std::vector<std::size_t>& boards) {
  const std::lock_guard lock(mutex_);
  state_.running = true;
  for (const std::size_t board : boards) state_.boards[board].running = true;
  Draw();
}

void StationScreen::PartEnded(const EndedPart& part, const Tally& tally) {
  const std::lock_guard lock(mutex_);
  ScreenBoard& board = state_.boards[part.board];
  board.running = false;
  board.serial = part.serial;
  // Kept as text, because part.outcome is only a reference to the caller's object.
  board.result = ResultText(part.outcome);
  state_.tally = tally;
  Draw();
}

void StationScreen::WhileRunning() {
  // Asked without the lock, so the usual call, with no resize, does not hold up a board's thread.
  if (!terminal_.TakeResized()) return;
  const std::lock_guard lock(mutex_);
  Draw();
}

void StationScreen::RoundEnded(bool allGood, const Tally& tally) {
  {
    const std::lock_guard lock(mutex_);
    state_.running = false;
    state_.passed = allGood;
    state_.tally = tally;
    // Clears boards that had no PartEnded as well, which would otherwise go on showing the running
    // text.
    for (ScreenBoard& board : state_.boards) board.running = false;
    Draw();
  }
  // The tune starts after the lock is released and the verdict is drawn, so sound delays neither.
  if (allGood) {
    tones_.Play(kSuccessTune);
  } else {
    tones_.Play(kErrorTune);
  }
}

}  // namespace zev::ctl
