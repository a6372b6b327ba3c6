#include "tests/e2e/session.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <termios.h>
#include <vterm.h>

#include <array>

#include "tests/e2e/child_process.h"

extern char** environ;

namespace zev::e2e {

namespace {

using Clock = child::Clock;

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;
// A render is complete when the terminal has been quiet this long; a stream of
// renders (a transfer's progress) is cut after the cap.
constexpr Millis kQuiet{30};
constexpr Millis kSettleCap{200};

// The caller's environment without what would change the console's terminal,
// serial devices or locale, then the session's own settings.
std::vector<std::string> ConsoleEnvironment(const std::string& serialDevice,
                                            const std::optional<std::string>& term) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (name == "TERM" || name == "LINES" || name == "COLUMNS" || name == "LANG" ||
        name.starts_with("LC_") || name.starts_with("ZEV_COM")) {
      continue;
    }
    env.emplace_back(text);
  }
  if (term) env.push_back("TERM=" + *term);
  env.push_back("ZEV_COM2=" + serialDevice);
  return env;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The console gives PC colour n the curses colour of the same hue (curses
// orders the eight dim colours differently), plus 8 for the bright half, and
// curses colours 0..15 reach the terminal as those indices. The PC of a
// curses hue: the table is its own inverse.
constexpr std::array<int, 8> kPcOfCurses = {0, 4, 2, 6, 1, 5, 3, 7};

int PcColour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -2;
  const int index = colour.indexed.idx;
  return kPcOfCurses[static_cast<std::size_t>(index & 7)] + (index & 8);
}

// Whether `off` was written after the last `on` (or `on` never was).
bool SwitchedOff(const std::string& out, std::string_view on, std::string_view off) {
  const std::size_t lastOn = out.rfind(on);
  if (lastOn == std::string::npos) return true;
  return out.find(off, lastOn) != std::string::npos;
}

}  // namespace

// ----------------------------------------------------------------- Screen

const Screen::Cell& Screen::At(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return outside_;
  return cells_[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
}

Screen::Cell& Screen::At(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) {
    outside_ = Cell{};
    return outside_;
  }
  return cells_[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
}

std::string Screen::Row(int row) const { return Text(row, 1, kCols); }

std::string Screen::Text(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= kCols; ++c) AppendUtf8(text, At(row, c).ch);
  return text;
}

bool Screen::Contains(std::string_view text) const {
  for (int r = 1; r <= kRows; ++r) {
    if (Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Screen::Dump() const {
  std::string dump = "screen:\n";
  for (int r = 1; r <= kRows; ++r) {
    const std::string number = std::to_string(r);
    dump += std::string(3 - number.size(), ' ') + number + "|" + Row(r) + "|\n";
  }
  return dump;
}

// ---------------------------------------------------------------- Console

std::string Describe(const ExitStatus& status) {
  return status.signal != 0 ? "killed by signal " + std::to_string(status.signal)
                            : "exit code " + std::to_string(status.code);
}

Console::Console(const fs::path& dir, const std::string& serialDevice,
                 const std::vector<std::string>& args, const ConsoleSetup& setup) {
  vterm_.reset(vterm_new(kRows, kCols));
  vterm_set_utf8(vterm_.get(), 1);
  // What the emulated terminal answers, or sends for a key, goes to the console.
  vterm_output_set_callback(
      vterm_.get(),
      [](const char* bytes, std::size_t n, void* self) {
        static_cast<Console*>(self)->Type(std::string_view(bytes, n));
      },
      this);
  screen_ = vterm_obtain_screen(vterm_.get());
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  const std::string program = setup.program.value_or(ZEVPROG_PATH);
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = child::Pointers(words);
  std::vector<std::string> envWords = ConsoleEnvironment(serialDevice, setup.term);
  std::vector<char*> envp = child::Pointers(envWords);
  const std::string cwd = dir.string();

  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kCols;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) child::Fail("forkpty");
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    if (setup.outputToClosedPipe) {
      int ends[2];
      if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(126);
      ::close(ends[0]);
      ::close(ends[1]);
    }
    constexpr gid_t kNobody = 65534;
    if (setup.asNobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(125);
    }
    // Only the terminal: forkpty's descriptors of other sessions started
    // meanwhile in other threads have no close-on-exec.
    ::closefrom(STDERR_FILENO + 1);
    if (::chdir(cwd.c_str()) == 0) ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  pid_ = pid;
  master_.Reset(master);
  masterOpen_ = true;
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  pidFd_.Reset(child::OpenPidFd(pid_));
  if (!pidFd_.Valid()) {
    const int error = errno;
    ::kill(pid_, SIGKILL);  // pid_ > 0: the child forked above
    ::waitpid(pid_, nullptr, 0);
    errno = error;
    child::Fail("pidfd_open");
  }
}

Console::~Console() {
  if (!status_) child::Stop(pid_, pidFd_.Get(), SIGKILL);
}

void Console::VTermFree::operator()(VTerm* vterm) const { vterm_free(vterm); }

Screen Console::Now() const {
  Screen now;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
      Screen::Cell& out = now.At(r, c);
      out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
      out.fg = PcColour(cell.fg, true);
      out.bg = PcColour(cell.bg, false);
      out.blink = cell.attrs.blink != 0;
    }
  }
  return now;
}

void Console::Feed(const char* bytes, std::size_t n) {
  output_.append(bytes, n);
  // Each restore is looked for in the whole output, so one split between
  // two reads is found too. Until its last byte the screen has not switched.
  constexpr std::string_view kRestore = "\x1b[?1049l";
  for (;;) {
    const std::size_t from = fed_ >= kRestore.size() ? fed_ - (kRestore.size() - 1) : 0;
    const std::size_t restore = output_.find(kRestore, from);
    if (restore == std::string::npos) break;
    const std::size_t last = restore + kRestore.size() - 1;
    vterm_input_write(vterm_.get(), output_.data() + fed_, last - fed_);
    atRestore_ = Now();
    vterm_input_write(vterm_.get(), output_.data() + last, 1);
    fed_ = last + 1;
  }
  vterm_input_write(vterm_.get(), output_.data() + fed_, output_.size() - fed_);
  fed_ = output_.size();
}

void Console::Reap() {
  int raw = 0;
  if (::waitpid(pid_, &raw, WNOHANG) != pid_) return;
  status_ = WIFSIGNALED(raw) ? ExitStatus{-1, WTERMSIG(raw)} : ExitStatus{WEXITSTATUS(raw), 0};
}

long Console::PumpOnce(Millis timeout) {
  std::array<pollfd, 2> fds{};
  nfds_t count = 0;
  if (masterOpen_) fds[count++] = {master_.Get(), POLLIN, 0};
  if (!status_) fds[count++] = {pidFd_.Get(), POLLIN, 0};
  if (count == 0) return -1;
  if (::poll(fds.data(), count, static_cast<int>(timeout.count())) <= 0) return 0;
  if (!status_) Reap();
  long total = 0;
  std::array<char, 65536> buffer;
  while (masterOpen_) {
    const ssize_t got = ::read(master_.Get(), buffer.data(), buffer.size());
    if (got > 0) {
      Feed(buffer.data(), static_cast<std::size_t>(got));
      total += got;
      continue;
    }
    // EIO: every holder of the terminal's far end has closed it.
    if (got == 0 || errno != EAGAIN) masterOpen_ = false;
    break;
  }
  return total;
}

void Console::Pump(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  do {
    if (PumpOnce(child::Remaining(deadline)) < 0) return;
  } while (Clock::now() < deadline);
}

bool Console::WaitUntil(const std::function<bool()>& done, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  PumpOnce(Millis(0));
  for (;;) {
    while (!done()) {
      if (Clock::now() >= deadline) return false;
      if (PumpOnce(child::Remaining(deadline)) < 0) return done();
    }
    // One render reaches the terminal in pieces: take the rest of it before
    // judging, so that a screen is never checked half drawn.
    const auto settled = std::min(deadline, Clock::now() + kSettleCap);
    while (Clock::now() < settled && PumpOnce(std::min(kQuiet, child::Remaining(settled))) > 0) {
    }
    if (done()) return true;
  }
}

bool Console::WaitForText(std::string_view text, Millis timeout) {
  return WaitUntil([&] { return Now().Contains(text); }, timeout);
}

bool Console::WaitForTextAt(int row, int col, std::string_view text, Millis timeout) {
  return WaitUntil([&] { return Now().Text(row, col, kCols - col + 1).starts_with(text); },
                   timeout);
}

void Console::Type(std::string_view keys) {
  while (!keys.empty() && master_.Valid()) {
    const ssize_t put = ::write(master_.Get(), keys.data(), keys.size());
    if (put > 0) {
      keys.remove_prefix(static_cast<std::size_t>(put));
    } else if (errno == EAGAIN) {
      // The console reads its keys slower than they come. No reading here:
      // this runs inside the emulator's callbacks too.
      pollfd room{master_.Get(), POLLOUT, 0};
      if (::poll(&room, 1, static_cast<int>(kPatience.count())) <= 0) return;
    } else {
      return;
    }
  }
}

void Console::Press(Key key) {
  switch (key) {
    case Key::kUp:
      return vterm_keyboard_key(vterm_.get(), VTERM_KEY_UP, VTERM_MOD_NONE);
    case Key::kDown:
      return vterm_keyboard_key(vterm_.get(), VTERM_KEY_DOWN, VTERM_MOD_NONE);
    case Key::kLeft:
      return vterm_keyboard_key(vterm_.get(), VTERM_KEY_LEFT, VTERM_MOD_NONE);
    case Key::kRight:
      return vterm_keyboard_key(vterm_.get(), VTERM_KEY_RIGHT, VTERM_MOD_NONE);
    case Key::kEnter:
      return vterm_keyboard_key(vterm_.get(), VTERM_KEY_ENTER, VTERM_MOD_NONE);
    case Key::kEscape:
      return vterm_keyboard_key(vterm_.get(), VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
    case Key::kF1:
      return vterm_keyboard_key(vterm_.get(), static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)),
                                VTERM_MOD_NONE);
  }
}

std::optional<ExitStatus> Console::WaitForExit(Millis timeout) {
  if (!WaitUntil([&] { return status_ && !masterOpen_; }, timeout)) return std::nullopt;
  return status_;
}

bool Console::Signal(int signal) const { return pid_ > 0 && !status_ && ::kill(pid_, signal) == 0; }

std::string Console::TerminalLeftUnrestored() const {
  std::string left;
  if (!SwitchedOff(output_, "\x1b[?1049h", "\x1b[?1049l")) left += "alternate screen; ";
  if (!SwitchedOff(output_, "\x1b[?25l", "\x1b[?25h")) left += "hidden cursor; ";
  if (!SwitchedOff(output_, "\x1b[?1h", "\x1b[?1l")) left += "application cursor keys; ";
  // The line discipline: Linux answers for the far end on the master side.
  termios modes{};
  if (::tcgetattr(master_.Get(), &modes) == 0) {
    if ((modes.c_lflag & ECHO) == 0) left += "no echo; ";
    if ((modes.c_lflag & ICANON) == 0) left += "no line editing; ";
    if ((modes.c_iflag & IXON) == 0) left += "no output flow control; ";
    if (modes.c_cc[VSUSP] == _POSIX_VDISABLE) left += "no suspend key; ";
  }
  return left;
}

// ---------------------------------------------------------------- Session

Session::Session(const std::vector<std::string>& boardOptions, const std::vector<std::string>& args,
                 const ConsoleSetup& setup)
    : console(dir.Path(), StartBoard(boardOptions), args, setup) {}

Session::Session(NoBoard, const std::vector<std::string>& args)
    : console(dir.Path(), OpenLine(), args) {}

std::string Session::StartBoard(const std::vector<std::string>& options) {
  return board.emplace(dir.Path(), options).Link();
}

std::string Session::OpenLine() { return line.emplace().Path(); }

}  // namespace zev::e2e
