#include <new>

#include "console/console.h"
#include "console/main_loop.h"

namespace zev {

std::string NormaliseArgument(std::string_view argument) {
  const auto first = argument.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return UpperAscii(argument.substr(first));
}

bool PortArgumentAccepted(std::string_view argument) {
  return std::string_view("1234").find(argument) != std::string_view::npos;
}

namespace {

void OpenBoardChannel(Program& p, const std::string& portArgument) {
  TextScreen& s = p.screen();
  s.SetColours(30, 9);
  s.Locate(12, 29);
  s.PrintLine(" ** TEST DE LA CARTE ** ");
  // The opening may wait for the board to signal ready; show the banner first.
  p.io.waiter.Wait({}, p.io.clock.Now());
  p.board.Link().Open(portArgument.empty() ? "2" : portArgument);
  s.SetColours(15, 0);
  s.Clear();
}

}  // namespace

int RunConsole(Program& p, std::string_view argument, const Operations& ops) {
  TextScreen& s = p.screen();
  try {
    s.SetColours(15, 0);
    s.Clear();
    const std::string portArgument = NormaliseArgument(argument);
    if (!PortArgumentAccepted(portArgument)) {
      ShowCentred(p, 14, "ERREUR DE N° de COM");
      ErrorBeep(p);
      PressAnyKey(p);
      return 0;
    }
    OpenBoardChannel(p, portArgument);
    EntryPoint entry = EntryPoint::kReturnToMenu;
    for (;;) {
      try {
        entry = RunFrom(p, ops, entry);
      } catch (const RuntimeFailure& failure) {
        if (!p.errorHandlerInstalled) throw;
        entry = ErrorHandler(p, failure.Number());
      } catch (const std::bad_alloc&) {
        if (!p.errorHandlerInstalled) throw;
        entry = ErrorHandler(p, ErrorNumber::kOutOfMemory);
      }
    }
  } catch (const ProgramExit& exit) {
    return exit.Status();
  }
}

}  // namespace zev
