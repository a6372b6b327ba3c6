#include <array>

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

constexpr std::string_view kHotKeys = "QC12345678EPMLVR";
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

void ShowTitle(Program& p) {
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
  IdentifyBoard(p);
}

void WriteMark(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(14, 0);
  s.Locate(kProtectionRow, kProtectionMarkCol);
  s.Print(p.machProtection == "OUI" ? "X" : " ");
  s.SetColours(15, 0);
}

// Reads keys until one selects an operation; returns its 1-based position in
// the hot-key string.
int ReadMenuChoice(Program& p) {
  for (;;) {
    p.menuKey = ReadKeyUpper(p);
    const auto at = p.menuKey.size() == 1 ? kHotKeys.find(p.menuKey) : std::string_view::npos;
    p.menuChoice = at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    if (p.menuChoice == 0) continue;
    if (p.menuChoice == 16) {
      if (!p.IsBoard131()) continue;
      p.machProtection = p.machProtection == "OUI" ? "NON" : "OUI";
      WriteMark(p);
      continue;
    }
    return p.menuChoice;
  }
}

void Dispatch(Program& p, const Operations& ops, int choice) {
  auto run = [&p](const auto& operation, auto... args) {
    // Keys whose operation is not built yet simply go back to the menu.
    if (operation) operation(p, args...);
  };
  switch (choice) {
    case 1:
      p.screen().SetColours(7, 0);
      p.screen().Clear();
      throw ProgramExit(0);
    case 2:
      run(ops.convertJedec);
      break;
    case 3:
      run(ops.readDevice, engine::Device::kEpr1);
      break;
    case 4:
    case 14:
      run(ops.readDevice, engine::Device::kEpr2);
      break;
    case 5:
      run(ops.readDevice, engine::Device::kMach);
      break;
    case 6:
    case 12:
      run(ops.programEpr2);
      break;
    case 7:
    case 13:
      run(ops.programMach);
      break;
    case 8:
      run(ops.blankCheck, engine::Device::kEpr1);
      break;
    case 9:
    case 15:
      run(ops.blankCheck, engine::Device::kEpr2);
      break;
    case 10:
      run(ops.blankCheck, engine::Device::kMach);
      break;
    case 11:
      run(ops.eraseMach);
      break;
    default:
      break;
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
  s.Print(p.machProtection == "OUI" ? "   [X]  P" : "   [ ]  P");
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
    ShowTitle(p);
    if (p.boardReply == "N") {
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
  Dispatch(p, ops, [&] {
    const int choice = ReadMenuChoice(p);
    ClearWorkArea(p);
    return choice;
  }());
  return EntryPoint::kReturnToMenu;
}

}  // namespace zev
