// The scenario harness: the real console and operations in the virtual world
// (tests/support/virtual_world.h), an in-memory file store and the screen as
// it stood at each key.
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
#include "tests/support/string_file.h"
#include "tests/support/virtual_world.h"

namespace zev::test {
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
  // Writes made and neither committed nor dropped yet: the temporaries a
  // real directory would hold.
  int OpenWrites() const { return openWrites_; }

  // Every Create fails with this number (70 read-only directory, 64 ...).
  std::optional<ErrorNumber> failCreate;
  // Writes fail with 61 once this many bytes have been written to one file.
  std::optional<std::size_t> diskFullAfter;

 private:
  friend class MemoryOutputFile;
  std::map<std::string, File> files_;
  std::int64_t nextModified_ = 1000;
  int openWrites_ = 0;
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
