// The real terminal through ncursesw: renders the TextScreen (only the cells
// that changed) in the PC's colours, and reads keys into a queue as the PC
// keyboard would deliver them. The terminal is restored on every way out.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

struct screen;  // ncurses' SCREEN

namespace zev {

class CursesTerminal : public Keyboard {
 public:
  // Raises std::runtime_error when there is no usable terminal.
  CursesTerminal();
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;
  ~CursesTerminal() override;

  std::optional<std::string> ReadKey() override;
  bool KeyWaiting() const override { return !keys_.empty(); }

  // The descriptor keys arrive on, for poll().
  int InputFd() const;
  // Moves every key the terminal has ready into the queue, without waiting.
  void PumpInput();
  // Whether Render would change anything on the terminal.
  bool NeedsRender(const TextScreen& screen) const;
  void Render(const TextScreen& screen);
  // Gives the terminal back to the shell; safe to call more than once.
  void Restore();

 private:
  struct Shown {
    std::array<std::array<Cell, TextScreen::kCols>, TextScreen::kRows> cells{};
    bool cursorVisible = false;
    int cursorRow = 0;
    int cursorCol = 0;
  };

  void QueueCharacter(wchar_t ch);
  void QueueKeyCode(int code);
  void ShowTooSmall(int rows, int cols);
  void DrawCell(int row, int col, const Cell& cell);
  // The curses colour pair and attributes for a PC colour pair.
  int PairFor(int fg, int bg);

  struct screen* screen_ = nullptr;
  std::deque<std::string> keys_;
  Shown shown_;
  bool valid_ = false;     // shown_ is what the terminal displays
  bool resized_ = false;   // the size changed since the last render
  bool tooSmall_ = false;  // the window is below 80 x 25 and shows why
  bool restored_ = false;
  bool manyColours_ = false;
  std::array<short, 256> pairs_{};
  int nextPair_ = 1;
};

}  // namespace zev
