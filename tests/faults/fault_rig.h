// The whole program on the scenario harness, for the fault table: a directory
// that can lose a file between its listing and its opening, the files every
// run starts with, a log of each key read, and messages as the operator meets them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/main_loop.h"
#include "sim/board.h"
#include "tests/support/checks.h"
#include "tests/support/scenario.h"

namespace zev::test {

// The scenario's files, except that the file named `gone` is still listed but
// no longer there when it is opened: deleted behind the program's back; and
// the file named `unreadable` is listed but the user may not read it.
class VanishingStore : public FileStore {
 public:
  explicit VanishingStore(MemoryFileStore& files) : files_(files) {}

  std::unique_ptr<InputFile> OpenRead(const std::string& name) override {
    if (!gone.empty() && name == gone) throw RuntimeFailure(ErrorNumber::kFileNotFound, name);
    if (!unreadable.empty() && name == unreadable) {
      throw RuntimeFailure(ErrorNumber::kPermissionDenied, name);
    }
    return files_.OpenRead(name);
  }
  std::unique_ptr<OutputFile> Create(const std::string& name) override {
    return files_.Create(name);
  }
  std::vector<DirectoryEntry> List() override { return files_.List(); }

  std::string gone;
  std::string unreadable;

 private:
  MemoryFileStore& files_;
};

struct KeyRead {
  bool atMenu = false;   // the main menu was waiting for this key
  std::size_t sent = 0;  // bytes the host had sent by then
};

// The menu box's last line is on the screen only while the menu is shown.
inline bool MenuShown(const TextScreen& screen) {
  return Cells(screen, 19, 28, 53) == "│  [Q]  QUITTER          │";
}

// Scenario::Run with one difference: the program's files go through the
// vanishing store. Everything else is the scenario's own platform.
class Rig {
 public:
  explicit Rig(sim::BoardConfig config)
      : s(std::move(config)),
        store(s.files()),
        platform_{s.program().io.screen,      s.program().io.keyboard, s.program().io.tones,
                  s.program().io.clock,       s.program().io.waiter,   store,
                  s.program().io.serialOpener},
        program_(platform_) {
    auto keepScreen = s.keys().onKeyRead;
    s.keys().onKeyRead = [this, keepScreen] {
      keepScreen();
      const TextScreen& screen = s.ScreensAtKeys().back();
      reads.push_back({MenuShown(screen), s.line().Sent().size()});
      if (onKey) onKey(screen);
    };
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  int Run(const Operations& ops) { return RunConsole(program_, "", ops); }

  Scenario s;
  VanishingStore store;
  std::vector<KeyRead> reads;
  // Called after each key read is logged, with the screen at that key.
  std::function<void(const TextScreen&)> onKey;

 private:
  Platform platform_;
  Program program_;
};

// 64 bytes 0xC3 sum to 0x30C0: a block checksum with a letter in it, so a
// board that answers in lower case is caught on the first block.
inline const std::string kImageBin(1000, '\xC3');

// Every run starts with an old file under each name an operation writes
// (DUMP.BIN, DUMP.MAC, FUSES.MAC) and the files the programming and
// conversion pick: IMAGE.BIN and IMAGE.MAC are the newest of their
// extensions, so Enter in the picker takes them.
inline void PutOldFiles(MemoryFileStore& files, int model) {
  files.Put("DUMP.BIN", "old DUMP.BIN", 10);
  files.Put("DUMP.MAC", "old DUMP.MAC", 11);
  files.Put("FUSES.MAC", "old FUSES.MAC", 12);
  files.Put("FUSES.JED", "\x02*\r\nQF6000*\r\nL00000 1010*\r\nL00076 0101*\r\n\x03", 13);
  files.Put("IMAGE.BIN", kImageBin, 20);
  const std::vector<std::uint8_t> image = sim::PatternMach();
  files.Put("IMAGE.MAC", model == 131 ? Mac131File(image) : Mac130File(image), 21);
}

// Cells a UTF-8 text takes on the screen: one per code point.
inline int CellCount(std::string_view utf8) {
  int cells = 0;
  for (unsigned char byte : utf8) cells += (byte & 0xC0) != 0x80 ? 1 : 0;
  return cells;
}

enum class Where {
  kAtPrompt,  // at a key read with "APPUYER sur une TOUCHE" on row 22
  kAtKey,     // at a key read, prompt or not
  kAtEnd,     // on the screen as the run left it
};

// The tune that comes with a message; kNone: no tune at all in the run.
enum class Tune { kNone, kError, kSuccess, kNotFound };

// A text as the operator meets it: where on the screen, in which colours, at
// which moment, and the tune that comes with it.
struct Message {
  int row = 0;
  int col = 0;
  std::string_view text;  // empty: nothing to look for
  int fg = 0;
  int bg = 0;
  Tune tune = Tune::kNone;
  Where where = Where::kAtPrompt;
};

inline bool Shows(const TextScreen& screen, const Message& m) {
  const int last = m.col + CellCount(m.text) - 1;
  return Cells(screen, m.row, m.col, last) == m.text &&
         ColoursAre(screen, m.row, m.col, last, m.fg, m.bg);
}

inline bool Prompting(const TextScreen& screen) {
  return Cells(screen, 22, 29, 50) == "APPUYER sur une TOUCHE";
}

inline bool ShownWhereExpected(Rig& rig, const Message& m) {
  if (m.where == Where::kAtEnd) return Shows(rig.s.screen(), m);
  for (const TextScreen& screen : rig.s.ScreensAtKeys()) {
    if (Shows(screen, m) && (m.where == Where::kAtKey || Prompting(screen))) return true;
  }
  return false;
}

// The tune was heard, and none of the others: no error beep with a success,
// no success tune with a failure, neither where the operation plays none.
inline bool Heard(const Rig& rig, Tune tune) {
  const std::vector<Tone>& tones = rig.s.Tones();
  const bool error = tune == Tune::kError || tune == Tune::kNotFound;
  return Played(tones, ErrorBeepTones()) == error &&
         Played(tones, SuccessTuneTones()) == (tune == Tune::kSuccess) &&
         Played(tones, NotFoundBeepTones()) == (tune == Tune::kNotFound);
}

}  // namespace zev::test
