#include "platform/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/error_number.h"
#include "platform/stop_signals.h"

namespace zev {

namespace {

// Curses numbers the eight dim colours in a different order from the PC.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// Refuses what curses would run on blindly: input that is no keyboard (it
// would spin on end of file), or a terminal that cannot address the cursor.
void RequireUsableTerminal() {
  if (!::isatty(STDIN_FILENO)) throw std::runtime_error("standard input is not a terminal");
  int status = 0;
  const char* name = std::getenv("TERM");
  const std::string shown = name == nullptr ? "unset" : "TERM=" + std::string(name);
  if (name == nullptr || setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    throw std::runtime_error("cannot use this terminal (" + shown + ")");
  }
  const char* address = tigetstr("cup");
  // terminfo marks a capability the terminal lacks with the address -1.
  const bool canPlace =
      address != nullptr &&
      address != reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
  del_curterm(cur_term);
  if (!canPlace) {
    throw std::runtime_error("cannot use this terminal (" + shown +
                             "): it cannot place the cursor");
  }
}

// Every key is a key, as on the PC: Ctrl-S and Ctrl-Q (19 and 17) are no
// output flow control, which would freeze every screen write and the
// board's exchange with it, and Ctrl-Z (26) suspends nothing. Ctrl-C and
// Ctrl-\ keep their signals. curses puts the shell's modes back at the end,
// and these stay the program's own when it gives the terminal back and
// takes it again.
void TakeEveryKey() {
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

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

bool IsBlank(const TextScreen& screen) {
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      if (screen.At(r, c).ch != U' ' || screen.At(r, c).bg != 0) return false;
    }
  }
  return true;
}

}  // namespace

CursesTerminal::CursesTerminal(const Clock& clock)
    : clock_(clock), parser_(EscapeDelayFor(std::getenv("ESCDELAY"), std::getenv("SSH_TTY"))) {
  // Output into a pipe nobody reads fails like any other write; it must not
  // kill the program before it has put its files and the terminal in order.
  std::signal(SIGPIPE, SIG_IGN);
  UseUtf8Locale();
  RequireUsableTerminal();
  // Ctrl-Z is a key here, so the terminal sends no SIGTSTP. Ignored before
  // curses starts, curses installs no handler of its own, which it would
  // otherwise switch off and on around every refresh (two system calls).
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTSTP, &ignore, &previousStop_);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) throw std::runtime_error("cannot use this terminal (is TERM set?)");
  // Keys are read from the descriptor by the parser, not by curses; curses
  // must not look at the input to cut a refresh short either.
  typeahead(-1);
  // cbreak, not raw: Ctrl-C must still raise SIGINT.
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);  // the keypad's own codes, which the parser knows
  intrflush(stdscr, FALSE);
  TakeEveryKey();
  getmaxyx(stdscr, rows_, cols_);
  if (has_colors()) {
    start_color();
    manyColours_ = COLORS >= 16;
  }
  curs_set(0);
  // Until it has once given the terminal back and taken it again, curses
  // writes at every cursor move of a refresh; done now, before anything is
  // drawn, every refresh leaves in one write.
  endwin();
  doupdate();
}

CursesTerminal::~CursesTerminal() {
  Restore();
  delscreen(screen_);
  sigaction(SIGTSTP, &previousStop_, nullptr);
}

void CursesTerminal::Restore() {
  if (restored_) return;
  restored_ = true;
  endwin();
}

void CursesTerminal::RestoreShowing(const TextScreen& screen) {
  if (restored_) return;
  Render(screen);
  // Without an alternate screen the terminal keeps showing what was drawn.
  const bool alternate = enter_ca_mode != nullptr && *enter_ca_mode != '\0';
  Restore();
  if (!alternate) return;
  if (IsBlank(screen)) {
    putp(clear_screen);
  } else {
    PrintRows(screen);
  }
  std::fflush(stdout);
}

void CursesTerminal::PrintRows(const TextScreen& screen) {
  const int width = std::min(cols_, TextScreen::kCols);
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    int last = width;  // blanks at the end of a row on black need not be written
    while (last > 0 && screen.At(r, last).ch == U' ' && screen.At(r, last).bg == 0) --last;
    std::optional<std::pair<int, int>> inForce;
    std::u32string run;
    const auto flush = [&] {
      std::fputs(EncodeUtf8(run).c_str(), stdout);
      run.clear();
    };
    for (int c = 1; c <= last; ++c) {
      const Cell& cell = screen.At(r, c);
      if (!inForce || inForce->first != cell.fg || inForce->second != cell.bg) {
        flush();
        SetAttributes(cell.fg, cell.bg);
        inForce = {cell.fg, cell.bg};
      }
      run += static_cast<char32_t>(Printable(cell.ch));
    }
    flush();
    putp(exit_attribute_mode);
    std::fputs("\n", stdout);
  }
}

void CursesTerminal::SetAttributes(int fg, int bg) {
  putp(exit_attribute_mode);
  if (fg >= 16 && enter_blink_mode != nullptr) putp(enter_blink_mode);
  if (!has_colors()) {
    if ((bg & 15) != 0 && enter_reverse_mode != nullptr) putp(enter_reverse_mode);
    return;
  }
  const Colours colours = CursesColours(fg, bg);
  if (colours.bold && enter_bold_mode != nullptr) putp(enter_bold_mode);
  if (set_a_foreground != nullptr) putp(tiparm(set_a_foreground, colours.fg));
  if (set_a_background != nullptr) putp(tiparm(set_a_background, colours.bg));
}

int CursesTerminal::InputFd() const { return STDIN_FILENO; }

std::optional<std::string> CursesTerminal::ReadKey() {
  PumpInput();
  return keys_.Pop();
}

void CursesTerminal::PumpInput() {
  if (restored_) return;
  FollowResize();
  std::vector<std::string> keys;
  for (;;) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, 0) != 1) break;
    char bytes[256];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    // Without its terminal the program cannot go on.
    if (got <= 0) throw ProgramExit(SignalExitStatus(SIGHUP));
    parser_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), clock_.Now(), keys);
    if (static_cast<std::size_t>(got) < sizeof bytes) break;
  }
  parser_.Expire(clock_.Now(), keys);
  for (std::string& key : keys) keys_.Push(std::move(key));
}

void CursesTerminal::FollowResize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return;
  }
  if (size.ws_row == rows_ && size.ws_col == cols_) return;
  rows_ = size.ws_row;
  cols_ = size.ws_col;
  resize_term(rows_, cols_);
  resized_ = true;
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

CursesTerminal::Colours CursesTerminal::CursesColours(int fg, int bg) const {
  fg &= 15;
  bg &= 15;
  // Eight-colour terminals show a bright foreground in bold and a bright
  // background in its dim colour.
  const int bright = manyColours_ ? 8 : 0;
  return {kCursesColour[fg & 7] + (fg >= 8 ? bright : 0),
          kCursesColour[bg & 7] + (bg >= 8 ? bright : 0), !manyColours_ && fg >= 8};
}

void CursesTerminal::DrawCell(int row, int col, const Cell& cell) {
  attr_t attrs = cell.fg >= 16 ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (has_colors()) {
    const Colours colours = CursesColours(cell.fg, cell.bg);
    if (colours.bold) attrs |= A_BOLD;
    pair = static_cast<short>(PairFor(colours.fg, colours.bg));
  } else if ((cell.bg & 15) != 0) {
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
