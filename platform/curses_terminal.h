// The real terminal through ncursesw: renders the TextScreen (only the cells
// that changed) in the PC's colours, and reads keys into a queue as the PC
// keyboard would deliver them. The terminal is restored on every way out, and
// the last screen stays on it.
#pragma once

#include <signal.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/keyboard.h"
#include "platform/terminal_keys.h"
#include "platform/text_screen.h"
#include "platform/time.h"

struct screen;  // ncurses' SCREEN

namespace zev {

class CursesTerminal : public Keyboard {
 public:
  // Raises std::runtime_error when standard input is not a terminal, or the
  // terminal cannot place the cursor.
  explicit CursesTerminal(const Clock& clock);
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;
  ~CursesTerminal() override;

  std::optional<std::string> ReadKey() override;
  bool KeyWaiting() const override { return !keys_.Empty(); }

  // The descriptor keys arrive on, for poll().
  int InputFd() const;
  // Moves every key the terminal has ready into the queue, without waiting.
  // Ends the program (as a hang-up) when the terminal has gone.
  void PumpInput();
  // When a pending Esc must be taken as a key of its own, if one is pending.
  std::optional<Micros> InputDeadline() const { return parser_.Deadline(); }
  // Whether Render would change anything on the terminal.
  bool NeedsRender(const TextScreen& screen) const;
  void Render(const TextScreen& screen);
  // Gives the terminal back to the shell; safe to call more than once.
  void Restore();
  // Gives the terminal back with `screen` left on it below what the shell
  // showed, or a clear terminal when the screen is blank.
  void RestoreShowing(const TextScreen& screen);

 private:
  struct Shown {
    std::array<std::array<Cell, TextScreen::kCols>, TextScreen::kRows> cells{};
    bool cursorVisible = false;
    int cursorRow = 0;
    int cursorCol = 0;
  };

  void FollowResize();
  // Writes the screen's rows with their colours on the shell's screen.
  void PrintRows(const TextScreen& screen);
  void ShowTooSmall(int rows, int cols);
  struct Colours {
    int fg, bg;
    bool bold;
  };
  // The curses colours that show a PC colour pair here.
  Colours CursesColours(int fg, int bg) const;
  void SetAttributes(int fg, int bg);
  void DrawCell(int row, int col, const Cell& cell);
  // The curses colour pair and attributes for a PC colour pair.
  int PairFor(int fg, int bg);

  const Clock& clock_;
  TerminalKeyParser parser_;
  struct screen* screen_ = nullptr;
  KeyBuffer keys_;
  Shown shown_;
  bool valid_ = false;     // shown_ is what the terminal displays
  bool resized_ = false;   // the size changed since the last render
  bool tooSmall_ = false;  // the window is below 80 x 25 and shows why
  bool restored_ = false;
  bool manyColours_ = false;
  int rows_ = 0;  // the size curses knows
  int cols_ = 0;
  std::array<short, 256> pairs_{};
  int nextPair_ = 1;
  struct sigaction previousStop_ {};  // SIGTSTP as the program found it
};

}  // namespace zev
