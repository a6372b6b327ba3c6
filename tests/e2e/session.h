// End-to-end sessions: build/zevprog in a pseudo-terminal of 80 x 25, read
// through a terminal emulator (libvterm), talking to build/zevboard over a
// second pseudo-terminal, in a fresh temporary directory. Every wait has a
// time-out; every process started here is stopped when its owner goes away.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"

struct VTerm;
struct VTermScreen;

namespace zev::e2e {

namespace fs = std::filesystem;
using Millis = std::chrono::milliseconds;

// Long enough for any single step of the console on a loaded machine.
constexpr Millis kPatience{10000};

// A fresh directory under the system's temporary folder, removed with all it
// holds when the owner goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& Path() const { return path_; }
  // Writes a file of the directory, replacing it.
  void Write(const std::string& name, std::string_view bytes) const;
  // The whole file, or nullopt when it does not exist.
  std::optional<std::string> Read(const std::string& name) const;
  // The names of the entries, sorted.
  std::vector<std::string> Names() const;

 private:
  fs::path path_;
};

// build/zevboard on a link in a directory; SIGTERM, then SIGKILL if it does
// not end, when the owner goes away.
class BoardProcess {
 public:
  // `options` are zevboard's own (--model, --epr1, faults...); the link is added.
  BoardProcess(const fs::path& dir, const std::vector<std::string>& options);
  ~BoardProcess();
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  // The path zevboard printed: give it to the console as its serial device.
  const std::string& Link() const { return link_; }
  // The pseudo-terminal the link points to.
  const std::string& Terminal() const { return terminal_; }

 private:
  int pid_ = -1;
  UniqueFd pidFd_;
  UniqueFd out_;
  std::string link_;
  std::string terminal_;
};

// A pseudo-terminal pair whose far end nobody answers: a serial device with
// no board behind it. It keeps what the console sent, and can be made to
// send without pause, as a board gone mad.
class SilentLine {
 public:
  SilentLine();
  ~SilentLine();
  SilentLine(const SilentLine&) = delete;
  SilentLine& operator=(const SilentLine&) = delete;

  const std::string& Path() const { return path_; }
  // Every byte the console has written to the line so far.
  std::string Received();
  // Sends `byte` as fast as the console takes it, until the line goes away.
  void Flood(char byte);

 private:
  UniqueFd master_;
  std::string path_;
  std::string received_;
  std::jthread flood_;
};

// How a process ended: its exit code, or the signal that killed it.
struct ExitStatus {
  int code = -1;
  int signal = 0;
  bool operator==(const ExitStatus&) const = default;
};
std::string Describe(const ExitStatus& status);

// The 80 x 25 cells of the terminal at one moment. Rows and columns count
// from 1; cells outside read as blanks.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  struct Cell {
    char32_t ch = U' ';
    int fg = -1;  // PC colour 0..15; -1 the terminal's default, -2 another
    int bg = -1;
    bool blink = false;
  };

  std::string Row(int row) const;                        // 80 cells, UTF-8
  std::string Text(int row, int col, int length) const;  // `length` cells
  int Foreground(int row, int col) const { return At(row, col).fg; }
  int Background(int row, int col) const { return At(row, col).bg; }
  bool Blinks(int row, int col) const { return At(row, col).blink; }
  // Whether the text appears on any row.
  bool Contains(std::string_view text) const;
  // Every row, numbered, for failure messages.
  std::string Dump() const;

  const Cell& At(int row, int col) const;
  Cell& At(int row, int col);

 private:
  std::vector<Cell> cells_ = std::vector<Cell>(kRows * kCols);
  Cell outside_;
};

// Keys without a character, sent as the terminal sends them in its current mode.
enum class Key { kUp, kDown, kLeft, kRight, kEnter, kEscape, kF1 };

// What a console starts with besides its directory, line and arguments.
struct ConsoleSetup {
  std::optional<std::string> term = "xterm-256color";  // nullopt: TERM unset
  bool outputToClosedPipe = false;                     // standard output a pipe nobody reads
  // Run as user and group nobody (65534), for the checks that root would
  // pass anyway; only a caller that is root can ask for it.
  bool asNobody = false;
  std::optional<std::string> program{};  // another build's zevprog; nullopt: this build's
};

// build/zevprog under forkpty in an 80 x 25 window: the working directory
// and arguments given, TERM=xterm-256color, ZEV_COM2 = the serial device
// given, and the caller's other ZEV_COMn and locale variables left out.
class Console {
 public:
  Console(const fs::path& dir, const std::string& serialDevice,
          const std::vector<std::string>& args, const ConsoleSetup& setup = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The screen as the emulator shows it now (after Pump or a wait), with the
  // colours the console set: curses colours mapped back to the PC's.
  Screen Now() const;
  // The screen as it stood when the console last gave the terminal back
  // (left the alternate screen), if it has.
  const std::optional<Screen>& AtRestore() const { return atRestore_; }

  // Reads what the console writes until `done` holds or the time is up; a
  // screen is judged only once the render that changed it is complete.
  bool WaitUntil(const std::function<bool()>& done, Millis timeout = kPatience);
  bool WaitForText(std::string_view text, Millis timeout = kPatience);  // anywhere
  bool WaitForTextAt(int row, int col, std::string_view text, Millis timeout = kPatience);
  // Reads what has arrived within `timeout` (the screen may change meanwhile).
  void Pump(Millis timeout = Millis(0));

  // Characters as typed: "q", "abc\r" (Enter is "\r", Esc "\x1b").
  void Type(std::string_view keys);
  void Press(Key key);

  // Waits for the end and for the last byte written; nullopt on time-out.
  std::optional<ExitStatus> WaitForExit(Millis timeout = kPatience);
  bool Running() const { return !status_; }
  // Signals zevprog, never anything else.
  bool Signal(int signal) const;
  // zevprog's process id, for what /proc tells of it while it runs.
  int Pid() const { return pid_; }

  // Every byte zevprog wrote to its terminal, and their count.
  const std::string& Output() const { return output_; }
  std::size_t BytesWritten() const { return output_.size(); }
  // What zevprog left unrestored on its terminal ("" when all is back):
  // the alternate screen, the hidden cursor, the keypad mode, the tty modes.
  std::string TerminalLeftUnrestored() const;

 private:
  void Feed(const char* bytes, std::size_t n);
  // One poll of the terminal and the process: the bytes read, or -1 when
  // neither can say more.
  long PumpOnce(Millis timeout);
  void Reap();

  int pid_ = -1;
  UniqueFd master_;
  UniqueFd pidFd_;
  bool masterOpen_ = false;
  std::optional<ExitStatus> status_;
  std::string output_;
  std::size_t fed_ = 0;  // bytes of output_ the emulator has seen
  std::optional<Screen> atRestore_;
  struct VTermFree {
    void operator()(VTerm* vterm) const;
  };
  std::unique_ptr<VTerm, VTermFree> vterm_;
  VTermScreen* screen_ = nullptr;  // owned by vterm_
};

// Asks a session for a serial line nobody answers instead of a board.
struct NoBoard {};
inline constexpr NoBoard kNoBoard{};

// A temporary directory, a board (or a silent line) and the console in it,
// stopped and removed in the reverse order.
class Session {
 public:
  // zevboard with `boardOptions`, zevprog with `args`.
  explicit Session(const std::vector<std::string>& boardOptions = {},
                   const std::vector<std::string>& args = {}, const ConsoleSetup& setup = {});
  explicit Session(NoBoard, const std::vector<std::string>& args = {});

  TempDir dir;
  std::optional<BoardProcess> board;
  std::optional<SilentLine> line;
  Console console;

 private:
  // Both run before `console` is built: the device it will talk to.
  std::string StartBoard(const std::vector<std::string>& options);
  std::string OpenLine();
};

}  // namespace zev::e2e
