#include <array>
#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/front_end.h"
#include "console/identify.h"
#include "console/main_loop.h"
#include "console/messages.h"
#include "engine/identify.h"

namespace zev {

const char* const kMakerLine =
    "               ZEV Electronique - programmateur EPROM et MACH  (c) 1996-2026    ";

namespace {

using engine::Device;

constexpr int kMenuRow = 5;
constexpr int kMenuCol = 28;
constexpr int kProtectionRow = 21;
constexpr int kProtectionMarkCol = 32;

// One menu line: the plain text, and where in it a hot letter sits (or npos).
struct MenuLine {
  std::string_view text;
  std::size_t hotAt;
};

constexpr std::size_t kNoHot = std::string_view::npos;

std::string Repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Whether the board identified itself with its switches right.
bool ShowTitle(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(15, 0);
  s.Clear();
  s.SetColours(15, 1);
  s.Locate(2, 1);
  s.PrintLine(" " + Repeat("─", 12) + " PROGRAMMATEUR ZEV130 " + Repeat("─", 42) + " ");
  s.Locate(23, 1);
  s.Print(" " + Repeat("─", 76) + " ");
  s.SetColours(8, 7);
  s.Locate(25, 1);
  s.Print(kMakerLine);
  s.SetColours(14, 2);
  s.Locate(4, 72);
  s.PrintLine(" V2.01 ");
  s.SetColours(15, 1);
  return IdentifyBoard(p);
}

void WriteMark(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(14, 0);
  s.Locate(kProtectionRow, kProtectionMarkCol);
  s.Print(p.machProtection ? "X" : " ");
  s.SetColours(15, 0);
}

void Quit(Program& p, const Operations&) {
  p.screen().SetColours(7, 0);
  p.screen().Clear();
  throw ProgramExit(0);
}

// Only a 131 board can protect a MACH; on a 130 the key does nothing.
void ToggleProtection(Program& p, const Operations&) {
  if (!p.IsBoard131()) return;
  p.machProtection = !p.machProtection;
  WriteMark(p);
}

// Keys whose operation is not built yet simply go back to the menu.
template <typename... Args>
void Run(const std::function<void(Program&, Args...)>& operation, Program& p, Args... args) {
  if (operation) operation(p, args...);
}

// What a menu key does: an operation on a cleared work area, after which the
// loop goes back to the title; or a change of the menu in place, after which
// the menu reads on.
struct MenuKey {
  char key;
  std::string_view aliases;  // the hot letters that do the same
  void (*action)(Program&, const Operations&);
  bool staysInMenu = false;
};

constexpr MenuKey kMenuKeys[] = {
    {'Q', "", Quit},
    {'C', "", [](Program& p, const Operations& ops) { Run(ops.convertJedec, p); }},
    {'1', "", [](Program& p, const Operations& ops) { Run(ops.readDevice, p, Device::kEpr1); }},
    {'2', "L", [](Program& p, const Operations& ops) { Run(ops.readDevice, p, Device::kEpr2); }},
    {'3', "", [](Program& p, const Operations& ops) { Run(ops.readDevice, p, Device::kMach); }},
    {'4', "P", [](Program& p, const Operations& ops) { Run(ops.programEpr2, p); }},
    {'5', "M", [](Program& p, const Operations& ops) { Run(ops.programMach, p); }},
    {'6', "", [](Program& p, const Operations& ops) { Run(ops.blankCheck, p, Device::kEpr1); }},
    {'7', "V", [](Program& p, const Operations& ops) { Run(ops.blankCheck, p, Device::kEpr2); }},
    {'8', "", [](Program& p, const Operations& ops) { Run(ops.blankCheck, p, Device::kMach); }},
    {'E', "", [](Program& p, const Operations& ops) { Run(ops.eraseMach, p); }},
    {'R', "", ToggleProtection, true},
};

// The entry of an upper-cased key, or nullptr for a key the menu ignores
// (also every key without a character, which reads as two).
const MenuKey* FindMenuKey(std::string_view key) {
  if (key.size() != 1) return nullptr;
  for (const MenuKey& item : kMenuKeys) {
    if (item.key == key[0] || item.aliases.find(key[0]) != std::string_view::npos) return &item;
  }
  return nullptr;
}

// Reads keys until one starts an operation.
const MenuKey& ReadMenuKey(Program& p, const Operations& ops) {
  for (;;) {
    const MenuKey* item = FindMenuKey(ReadKeyUpper(p));
    if (item == nullptr) continue;
    if (!item->staysInMenu) return *item;
    item->action(p, ops);
  }
}

}  // namespace

void DrawMenu(Program& p) {
  static const std::array<MenuLine, 14> kLines = {{
      {"│  [1]  LECTURE EPR1     │", kNoHot},
      {"│  [2]  LECTURE EPR2     │", 8},
      {"│  [3]  LECTURE MACH130  │", kNoHot},
      {"│                        │", kNoHot},
      {"│  [4]  PROGRAMME EPR2   │", 8},
      {"│  [5]  PROGRAMME MACH   │", 18},
      {"│                        │", kNoHot},
      {"│  [6]  VIRGINITE EPR1   │", kNoHot},
      {"│  [7]  VIRGINITE EPR2   │", 8},
      {"│  [8]  VIRGINITE MACH   │", kNoHot},
      {"│                        │", kNoHot},
      {"│  [E]  EFFACE MACH      │", 8},
      {"│  [C]  CONVERTI JED_BIN │", 8},
      {"│  [Q]  QUITTER          │", 8},
  }};
  TextScreen& s = p.screen();
  s.SetColours(11, 1);
  s.Locate(kMenuRow, kMenuCol);
  s.PrintLine("┌" + Repeat("─", 24) + "┐");
  int row = kMenuRow + 1;
  for (const MenuLine& line : kLines) {
    const std::u32string text = DecodeUtf8(line.text);
    s.Locate(row++, kMenuCol);
    for (std::size_t i = 0; i < text.size(); ++i) {
      s.SetColours(i == line.hotAt ? 14 : 11, 1);
      s.Print(EncodeUtf8(text.substr(i, 1)));
    }
    s.SetColours(11, 1);
    s.NewLine();
  }
  s.Locate(row, kMenuCol);
  s.PrintLine("└" + Repeat("─", 24) + "┘");
  if (!p.IsBoard131()) return;
  s.SetColours(11, 0);
  s.Locate(kProtectionRow, kMenuCol);
  s.Print(p.machProtection ? "   [X]  P" : "   [ ]  P");
  s.SetColours(14, 0);
  s.Print("R");
  s.SetColours(11, 0);
  s.PrintLine("OTECTION MACH");
  WriteMark(p);
}

EntryPoint RunFrom(Program& p, const Operations& ops, EntryPoint entry) {
  TextScreen& s = p.screen();
  if (entry == EntryPoint::kReturnToMenu) {
    p.board.Link().ReopenIfLost();
    p.board.Link().Flush();
    p.messageColours = {11, 1};
    s.SetColours(7, 0);
    s.Clear();
    if (!ShowTitle(p)) {
      ClearWorkArea(p);
      return EntryPoint::kReturnToMenu;
    }
  }
  if (entry == EntryPoint::kRefreshConsole) {
    s.SetColours(15, 11);
    s.Clear();
  }
  if (entry != EntryPoint::kRedrawMenu) {
    p.errorHandlerInstalled = true;
    ConsoleFrontEnd frontEnd(p);
    const auto checked = engine::CheckLink(p.board, frontEnd);
    if (!checked.Ok()) {
      if (checked.Error().kind != engine::FailureKind::kInterrupted)
        ToErrorHandler(checked.Error());
      BlinkMessage(p, text::kInterruptionFramed);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
    }
  }
  s.ResetViewBand();
  p.messageColours = {14, 0};
  ClearWorkArea(p);
  DrawMenu(p);
  const MenuKey& chosen = ReadMenuKey(p, ops);
  ClearWorkArea(p);
  chosen.action(p, ops);
  return EntryPoint::kReturnToMenu;
}

}  // namespace zev
