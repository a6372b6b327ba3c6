/*
 * Runs the console from its command-line argument to its exit status. The argument is tidied and
 * checked before the port is opened; after that a loop calls RunFrom with an entry point, and each
 * call or handled error supplies the next one. The loop has no end of its own: a ProgramExit
 * thrown anywhere inside ends it, or an error passed on to the caller.
 */
#include <new>

#include "console/console.h"
#include "console/layout.h"
#include "console/main_loop.h"
#include "console/messages.h"
#include "console/palette.h"
#include "formats/text.h"

namespace zev {

namespace {

// The port numbers an argument may name, and the one taken without one.
constexpr std::string_view kPortNumbers = "1234";
constexpr std::string_view kDefaultPort = "2";

}  // namespace

// Trailing blanks stay, so "2 " is later refused; an argument of blanks alone becomes empty.
std::string NormaliseArgument(std::string_view argument) {
  const auto first = argument.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return UpperAscii(argument.substr(first));
}

// An empty argument is found at position 0 and so accepted; OpenBoardChannel then takes
// kDefaultPort.
bool PortArgumentAccepted(std::string_view argument) {
  return kPortNumbers.find(argument) != std::string_view::npos;
}

namespace {

void OpenBoardChannel(Program& p, const std::string& portArgument) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kStartBanner);
  s.Locate(layout::kMessageRow, layout::kStartBannerColumn);
  s.PrintLine(text::kBoardTest);
  // The opening may wait for the board to signal ready; show the banner first.
  p.io.waiter.Wait({}, p.io.clock.Now());
  p.board.Link().Open(portArgument.empty() ? std::string(kDefaultPort) : portArgument);
  s.SetColours(colours::kBright);
  s.Clear();
}

}  // namespace

int RunConsole(Program& p, std::string_view argument, const Operations& ops) {
  TextScreen& s = p.screen();
  try {
    s.SetColours(colours::kBright);
    s.Clear();
    const std::string portArgument = NormaliseArgument(argument);
    if (!PortArgumentAccepted(portArgument)) {
      ShowCentred(p, layout::kPortErrorRow, text::kBadPortArgument);
      ErrorBeep(p);
      PressAnyKey(p);
      return 0;
    }
    // This stands outside the loop's try, so a RuntimeFailure from the opening does not reach
    // ErrorHandler.
    OpenBoardChannel(p, portArgument);
    EntryPoint entry = EntryPoint::kReturnToMenu;
    for (;;) {
      try {
        entry = RunFrom(p, ops, entry);
      } catch (const RuntimeFailure& failure) {
        // Rethrowing leaves the loop: the outer try catches ProgramExit alone.
        if (!p.errorHandlerInstalled) throw;
        entry = ErrorHandler(p, failure.Number());
      } catch (const std::bad_alloc&) {
        if (!p.errorHandlerInstalled) throw;
        // A bad_alloc carries no error number, so it is given one here.
        entry = ErrorHandler(p, ErrorNumber::kOutOfMemory);
      }
    }
  } catch (const ProgramExit& exit) {
    return exit.Status();
  }
}

}  // namespace zev
