// The scenario harness: the real console and operations against the simulated
// board in-process, a virtual clock that jumps to the next event, scripted
// keys, an in-memory file store and the screen as it stood at each key.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/main_loop.h"
#include "console/program.h"
#include "platform/error_number.h"
#include "platform/file_store.h"
#include "platform/keyboard.h"
#include "platform/serial_link.h"
#include "platform/text_screen.h"
#include "platform/tones.h"
#include "platform/waiter.h"
#include "sim/board.h"

namespace zev::test {

// Raised when the program waits for something that can never come: the test
// fails with the screen instead of hanging.
class WaitNeverEnds : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class FakeClock : public Clock {
 public:
  Micros Now() const override { return now_; }
  double SecondsSinceMidnight() const override {
    return 12 * 3600.0 + static_cast<double>(now_) / kMicrosPerSecond;
  }
  void AdvanceTo(Micros t) {
    if (t > now_) now_ = t;
  }

 private:
  Micros now_ = 0;
};

// Keys are pressed when the program waits for the operator and the board has
// nothing more to say ("idle" keys), or at a fixed virtual time.
class ScriptedKeyboard : public Keyboard {
 public:
  // Each character of `text` is one key.
  void Type(std::string_view text);
  void Press(std::string key);
  void PressAt(Micros when, std::string key);

  std::optional<std::string> ReadKey() override;
  bool KeyWaiting() const override { return !available_.empty(); }

  bool HasIdleKey() const { return !idle_.empty(); }
  void ReleaseIdleKey();
  std::optional<Micros> NextTimedKey() const;
  void ReleaseTimedKeys(Micros now);
  std::size_t KeysLeft() const { return idle_.size() + timed_.size() + available_.size(); }

  std::function<void()> onKeyRead;

 private:
  std::deque<std::string> idle_;
  std::multimap<Micros, std::string> timed_;
  std::deque<std::string> available_;
};

// The line between the host and the in-process board, with the host's
// receive ring.
class SimLine {
 public:
  SimLine(sim::Board& board, const Clock& clock) : board_(board), clock_(clock) {}

  void Write(std::string_view bytes);
  std::size_t BytesWaiting();
  std::string Read(std::size_t n);
  std::optional<Micros> NextArrival() const { return board_.NextOutputDue(); }

  // The next read fails with this error (57 line error, 69 overflow, ...).
  void FailNextRead(ErrorNumber number) { pendingFailure_ = number; }
  // The next write fails with this error (24 when the board is not ready).
  void FailNextWrite(ErrorNumber number) { pendingWriteFailure_ = number; }
  // The board's device goes away once it has delivered `bytes` more bytes:
  // nothing more arrives, and writes fail as on a hung-up line (57).
  void LoseAfter(std::size_t bytes) { lossAfter_ = bytes; }
  bool LineLost() const { return lossAfter_ == 0; }
  // Once the board has delivered `after` more bytes, `byte` keeps coming
  // behind whatever it sends, as from a device gone mad: there is always
  // more waiting.
  void Flood(char byte, std::size_t after = 0) {
    flood_ = byte;
    floodAfter_ = after;
  }
  // The device is there again, its receive buffer empty.
  void PlugBackIn() {
    lossAfter_.reset();
    ring_.clear();
  }
  const std::string& Sent() const { return sent_; }
  // Bytes that arrive as if the board had sent them earlier.
  void Inject(std::string_view bytes) { ring_ += bytes; }
  // Bytes the host writes that never reach the board (a cut line, or a board
  // that ignores a command).
  std::string dropped;
  bool cut = false;

 private:
  void Deliver();

  sim::Board& board_;
  const Clock& clock_;
  std::string ring_;
  std::string sent_;
  std::optional<ErrorNumber> pendingFailure_;
  std::optional<ErrorNumber> pendingWriteFailure_;
  std::optional<std::size_t> lossAfter_;
  std::optional<char> flood_;
  std::size_t floodAfter_ = 0;
};

class VirtualWaiter : public Waiter {
 public:
  VirtualWaiter(FakeClock& clock, ScriptedKeyboard& keys, SimLine& line, const TextScreen& screen)
      : clock_(clock), keys_(keys), line_(line), screen_(screen) {}
  void Wait(WakeOn wake, std::optional<Micros> deadline) override;
  // A loop that takes input without waiting must yield on every pass; one
  // that never stops, with the virtual clock standing still, fails the test
  // as a wait that never ends (a signal would still have ended it).
  void Yield() override;

 private:
  FakeClock& clock_;
  ScriptedKeyboard& keys_;
  SimLine& line_;
  const TextScreen& screen_;
  Micros yieldedAt_ = -1;
  long yieldsSinceTimeMoved_ = 0;
};

// A file handed out in reads of the size asked for.
class StringFile : public InputFile {
 public:
  explicit StringFile(std::string data) : data_(std::move(data)) {}
  std::string Read(std::size_t n) override;

 private:
  std::string data_;
  std::size_t at_ = 0;
};

// Files in memory, with faults to inject.
class MemoryFileStore : public FileStore {
 public:
  struct File {
    std::string data;
    std::int64_t modified = 0;
  };

  std::unique_ptr<InputFile> OpenRead(const std::string& name) override;
  std::unique_ptr<OutputFile> Create(const std::string& name) override;
  std::vector<DirectoryEntry> List() override;

  void Put(const std::string& name, std::string data, std::int64_t modified = 0);
  bool Has(const std::string& name) const { return files_.count(name) != 0; }
  const std::string& Get(const std::string& name) const { return files_.at(name).data; }
  const std::map<std::string, File>& Files() const { return files_; }

  // Every Create fails with this number (70 read-only directory, 64 ...).
  std::optional<ErrorNumber> failCreate;
  // Writes fail with 61 once this many bytes have been written to one file.
  std::optional<std::size_t> diskFullAfter;

 private:
  friend class MemoryOutputFile;
  std::map<std::string, File> files_;
  std::int64_t nextModified_ = 1000;
};

class Scenario {
 public:
  explicit Scenario(sim::BoardConfig config = {});

  // The whole program with this argument, to its end; returns the exit status.
  int Run(std::string_view argument = "", const Operations& ops = {});
  // Opens the channel and sets the state the menu would have, so that an
  // operation can be called directly (ProgramExit may escape from it).
  void Start();

  sim::Board& board() { return board_; }
  SimLine& line() { return line_; }
  Program& program() { return program_; }
  TextScreen& screen() { return screen_; }
  ScriptedKeyboard& keys() { return keys_; }
  FakeClock& clock() { return clock_; }
  MemoryFileStore& files() { return files_; }
  const std::vector<Tone>& Tones() const { return tones_.History(); }

  // Rows and cells as the operator sees them.
  std::string Row(int row) const { return screen_.RowText(row); }
  // The screen as it stood each time a key was read.
  const std::vector<TextScreen>& ScreensAtKeys() const { return screensAtKeys_; }
  // The first screen at a key read whose row holds the text (nullptr if none).
  const TextScreen* ScreenWith(int row, std::string_view text) const;

  // Opening the port fails with this number.
  std::optional<ErrorNumber> failOpen;
  // Wraps every link the port opens as, for tests that watch or change what
  // the program reads.
  std::function<std::unique_ptr<SerialLink>(std::unique_ptr<SerialLink>)> wrapLink;
  // Opens the port again, so that a wrapper set after Start() applies.
  void Reopen();

 private:
  class Opener;

  int model_;
  sim::Board board_;
  FakeClock clock_;
  TextScreen screen_;
  ScriptedKeyboard keys_;
  SimLine line_;
  VirtualWaiter waiter_;
  SilentSink sink_;
  TonePlayer tones_;
  MemoryFileStore files_;
  std::unique_ptr<SerialOpener> opener_;
  Platform platform_;
  Program program_;
  std::vector<TextScreen> screensAtKeys_;
};

// The text of a row of a screen between two columns, inclusive, 1-based.
std::string Cells(const TextScreen& screen, int row, int firstCol, int lastCol);
// Whether every cell of the range has these colours.
bool ColoursAre(const TextScreen& screen, int row, int firstCol, int lastCol, int fg, int bg);

// A tune's tones, for comparing with what was played.
std::vector<Tone> ErrorBeepTones();
std::vector<Tone> SuccessTuneTones();
std::vector<Tone> NotFoundBeepTones();
// Whether `tune` was played (as a contiguous run of the history).
bool Played(const std::vector<Tone>& history, const std::vector<Tone>& tune);

}  // namespace zev::test
