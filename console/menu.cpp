#include <array>
#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/front_end.h"
#include "console/identify.h"
#include "console/layout.h"
#include "console/main_loop.h"
#include "console/messages.h"
#include "console/palette.h"
#include "engine/identify.h"
#include "formats/text.h"

namespace zev {

namespace {

using engine::Device;
using layout::kFirstColumn;
using layout::kMenuColumn;

// One menu line: the plain text, and where in it a hot letter sits (or npos).
struct MenuLine {
  std::string_view text;
  std::size_t hotAt;
};

constexpr std::size_t kNoHot = std::string_view::npos;
// The first letter behind "│  [x]  ", and the M of "PROGRAMME MACH".
constexpr std::size_t kHotFirstWord = 8;
constexpr std::size_t kHotMach = 18;

// Whether the board identified itself with its switches right.
bool ShowTitle(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kBright);
  s.Clear();
  ShowTitleLine(p, text::kProgramTitle);
  s.Locate(layout::kRuleRow, kFirstColumn);
  s.Print(" " + Repeated(text::kRule, layout::kRuleLength) + " ");
  s.SetColours(colours::kMakerLine);
  s.Locate(layout::kMakerRow, kFirstColumn);
  s.Print(text::kMakerLine);
  s.SetColours(colours::kVersion);
  s.Locate(layout::kVersionRow, layout::kVersionColumn);
  s.PrintLine(text::kProgramVersion);
  s.SetColours(colours::kBanner);
  return IdentifyBoard(p);
}

void WriteMark(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kProtectionMark);
  s.Locate(layout::kProtectionRow, layout::kProtectionMarkColumn);
  s.Print(p.machProtection == MachProtection::kSet ? text::kProtectionSet : text::kProtectionClear);
  s.SetColours(colours::kBright);
}

void Quit(Program& p, const Operations&) {
  p.screen().SetColours(colours::kPlain);
  p.screen().Clear();
  throw ProgramExit(0);
}

// Only a 131 board can protect a MACH; on a 130 the key does nothing.
void ToggleProtection(Program& p, const Operations&) {
  if (p.boardModel != BoardModel::k131) return;
  p.machProtection =
      p.machProtection == MachProtection::kSet ? MachProtection::kClear : MachProtection::kSet;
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
      {text::kMenuReadEpr1, kNoHot},
      {text::kMenuReadEpr2, kHotFirstWord},
      {text::kMenuReadMach, kNoHot},
      {text::kMenuGap, kNoHot},
      {text::kMenuProgramEpr2, kHotFirstWord},
      {text::kMenuProgramMach, kHotMach},
      {text::kMenuGap, kNoHot},
      {text::kMenuBlankEpr1, kNoHot},
      {text::kMenuBlankEpr2, kHotFirstWord},
      {text::kMenuBlankMach, kNoHot},
      {text::kMenuGap, kNoHot},
      {text::kMenuEraseMach, kHotFirstWord},
      {text::kMenuConvertJedec, kHotFirstWord},
      {text::kMenuQuit, kHotFirstWord},
  }};
  TextScreen& s = p.screen();
  const std::string rule = Repeated(text::kRule, layout::kMenuInside);
  s.SetColours(colours::kMenuBox);
  s.Locate(layout::kMenuTop, kMenuColumn);
  s.PrintLine(std::string(text::kMenuTopLeft) + rule + std::string(text::kMenuTopRight));
  int row = layout::kMenuTop + 1;
  for (const MenuLine& line : kLines) {
    const std::u32string letters = DecodeUtf8(line.text);
    s.Locate(row++, kMenuColumn);
    for (std::size_t i = 0; i < letters.size(); ++i) {
      s.SetColours(i == line.hotAt ? colours::kHotLetter : colours::kMenuBox);
      s.Print(EncodeUtf8(letters.substr(i, 1)));
    }
    s.SetColours(colours::kMenuBox);
    s.NewLine();
  }
  s.Locate(row, kMenuColumn);
  s.PrintLine(std::string(text::kMenuBottomLeft) + rule + std::string(text::kMenuBottomRight));
  if (p.boardModel != BoardModel::k131) return;
  s.SetColours(colours::kProtectionLine);
  s.Locate(layout::kProtectionRow, kMenuColumn);
  s.Print(p.machProtection == MachProtection::kSet ? text::kProtectionSetLead
                                                   : text::kProtectionClearLead);
  s.SetColours(colours::kProtectionMark);
  s.Print(text::kProtectionHot);
  s.SetColours(colours::kProtectionLine);
  s.PrintLine(text::kProtectionRest);
  WriteMark(p);
}

EntryPoint RunFrom(Program& p, const Operations& ops, EntryPoint entry) {
  TextScreen& s = p.screen();
  if (entry == EntryPoint::kReturnToMenu) {
    p.board.Link().ReopenIfLost();
    ConsoleFrontEnd flushing(p);
    if (const auto flushed = engine::FlushReceiveBuffer(p.board, flushing); !flushed.Ok()) {
      ToErrorHandler(flushed.Error());
    }
    p.messageColours = colours::kTitleMessages;
    s.SetColours(colours::kPlain);
    s.Clear();
    if (!ShowTitle(p)) {
      ClearWorkArea(p);
      return EntryPoint::kReturnToMenu;
    }
  }
  if (entry == EntryPoint::kRefreshConsole) {
    s.SetColours(colours::kRefresh);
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
  p.messageColours = colours::kMenuMessages;
  ClearWorkArea(p);
  DrawMenu(p);
  const MenuKey& chosen = ReadMenuKey(p, ops);
  ClearWorkArea(p);
  chosen.action(p, ops);
  return EntryPoint::kReturnToMenu;
}

}  // namespace zev
