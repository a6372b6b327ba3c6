#include "platform/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "platform/cp437.h"

namespace zev {

namespace {

constexpr int kEscapeDelayMillis = 25;

// Curses numbers the eight dim colours in a different order from the PC.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

struct ScanKey {
  int code;
  char scan;
};

// Keys without a character, by the PC scan code the program knows them by.
constexpr ScanKey kScanKeys[] = {
    {KEY_UP, scan::kUp},
    {KEY_DOWN, scan::kDown},
    {KEY_LEFT, scan::kLeft},
    {KEY_RIGHT, scan::kRight},
    {KEY_HOME, scan::kHome},
    {KEY_A1, scan::kHome},
    {KEY_END, scan::kEnd},
    {KEY_C1, scan::kEnd},
    {KEY_PPAGE, scan::kPageUp},
    {KEY_A3, scan::kPageUp},
    {KEY_NPAGE, scan::kPageDown},
    {KEY_C3, scan::kPageDown},
    {KEY_IC, scan::kInsert},
    {KEY_DC, scan::kDelete},
    {KEY_B2, 76},    // keypad 5
    {KEY_BTAB, 15},  // Shift-Tab
    {KEY_F(11), scan::kF11},
    {KEY_F(12), scan::kF12},
};

void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  // Box drawing and accented texts need a UTF-8 terminal encoding.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A code point the terminal can show in one cell.
wchar_t Printable(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F)
    return static_cast<wchar_t>(Cp437ToUnicode(static_cast<unsigned char>(ch)));
  if (wcwidth(static_cast<wchar_t>(ch)) != 1) return L'?';
  return static_cast<wchar_t>(ch);
}

}  // namespace

CursesTerminal::CursesTerminal() {
  UseUtf8Locale();
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) throw std::runtime_error("cannot use this terminal (is TERM set?)");
  set_escdelay(kEscapeDelayMillis);
  // cbreak, not raw: Ctrl-C must still raise SIGINT.
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    manyColours_ = COLORS >= 16;
  }
  curs_set(0);
}

CursesTerminal::~CursesTerminal() {
  Restore();
  delscreen(screen_);
}

void CursesTerminal::Restore() {
  if (restored_) return;
  restored_ = true;
  endwin();
}

int CursesTerminal::InputFd() const { return fileno(stdin); }

std::optional<std::string> CursesTerminal::ReadKey() {
  PumpInput();
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void CursesTerminal::PumpInput() {
  if (restored_) return;
  for (;;) {
    wint_t ch = 0;
    const int kind = get_wch(&ch);
    if (kind == ERR) return;
    if (kind == KEY_CODE_YES) {
      QueueKeyCode(static_cast<int>(ch));
    } else {
      QueueCharacter(static_cast<wchar_t>(ch));
    }
  }
}

void CursesTerminal::QueueCharacter(wchar_t ch) {
  switch (ch) {
    case L'\0':
      return;  // Ctrl-Space: nothing the PC would deliver as a character
    case L'\r':
    case L'\n':
      keys_.push_back("\r");
      return;
    case 8:
    case 127:
      keys_.push_back("\b");
      return;
    default:
      break;
  }
  if (ch < 0x80) {
    keys_.push_back(std::string(1, static_cast<char>(ch)));
    return;
  }
  // The PC keyboard delivers accented letters as code page 437 bytes.
  const int byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (byte >= 0) keys_.push_back(std::string(1, static_cast<char>(byte)));
}

void CursesTerminal::QueueKeyCode(int code) {
  if (code == KEY_RESIZE) {
    resized_ = true;
    return;
  }
  if (code == KEY_BACKSPACE) {
    keys_.push_back("\b");
    return;
  }
  if (code == KEY_ENTER) {
    keys_.push_back("\r");
    return;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) {
    keys_.push_back(ExtendedKey(static_cast<char>(scan::kF1 + (code - KEY_F(1)))));
    return;
  }
  for (const ScanKey& key : kScanKeys) {
    if (key.code == code) {
      keys_.push_back(ExtendedKey(key.scan));
      return;
    }
  }
}

bool CursesTerminal::NeedsRender(const TextScreen& screen) const {
  if (restored_) return false;
  if (resized_) return true;
  if (tooSmall_) return false;  // the message stands until the size changes
  if (!valid_) return true;
  if (screen.CursorVisible() != shown_.cursorVisible) return true;
  if (screen.CursorVisible() &&
      (screen.CursorRow() != shown_.cursorRow || screen.CursorCol() != shown_.cursorCol)) {
    return true;
  }
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      if (!(screen.At(r, c) == shown_.cells[r - 1][c - 1])) return true;
    }
  }
  return false;
}

void CursesTerminal::Render(const TextScreen& screen) {
  if (restored_) return;
  resized_ = false;
  int rows = 0;
  int cols = 0;
  getmaxyx(stdscr, rows, cols);
  if (rows < TextScreen::kRows || cols < TextScreen::kCols) {
    ShowTooSmall(rows, cols);
    return;
  }
  tooSmall_ = false;
  if (!valid_) erase();
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      const Cell& cell = screen.At(r, c);
      Cell& shown = shown_.cells[r - 1][c - 1];
      if (valid_ && cell == shown) continue;
      DrawCell(r, c, cell);
      shown = cell;
    }
  }
  valid_ = true;
  shown_.cursorVisible = screen.CursorVisible();
  shown_.cursorRow = screen.CursorRow();
  shown_.cursorCol = screen.CursorCol();
  curs_set(shown_.cursorVisible ? 1 : 0);
  move(shown_.cursorRow - 1, shown_.cursorCol - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::ShowTooSmall(int rows, int cols) {
  valid_ = false;  // draw everything again once the window is large enough
  tooSmall_ = true;
  erase();
  attrset(A_NORMAL);
  char message[96];
  std::snprintf(message, sizeof message,
                "Agrandir la fenêtre à 80 x 25 au moins (actuelle: %d x %d)", cols, rows);
  mvaddstr(0, 0, message);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::DrawCell(int row, int col, const Cell& cell) {
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 15;
  attr_t attrs = cell.fg >= 16 ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (has_colors()) {
    // Eight-colour terminals show a bright foreground in bold and a bright
    // background in its dim colour.
    const int extraFg = manyColours_ ? 8 : 0;
    if (!manyColours_ && fg >= 8) attrs |= A_BOLD;
    const int cursesFg = kCursesColour[fg & 7] + (fg >= 8 ? extraFg : 0);
    const int cursesBg = kCursesColour[bg & 7] + (bg >= 8 && manyColours_ ? 8 : 0);
    pair = static_cast<short>(PairFor(cursesFg, cursesBg));
  } else if (bg != 0) {
    attrs |= A_REVERSE;
  }
  const wchar_t text[2] = {Printable(cell.ch), L'\0'};
  cchar_t glyph{};
  setcchar(&glyph, text, attrs, pair, nullptr);
  // The n-character form never moves the cursor, so the last cell of the
  // screen does not make curses scroll.
  mvadd_wchnstr(row - 1, col - 1, &glyph, 1);
}

int CursesTerminal::PairFor(int fg, int bg) {
  short& pair = pairs_[static_cast<std::size_t>(fg) * 16 + static_cast<std::size_t>(bg)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    pair = static_cast<short>(nextPair_++);
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  }
  return pair;
}

}  // namespace zev
