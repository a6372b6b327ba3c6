// The console's life: start-up, then the loop from one entry point
// (ReturnToMenu, RedrawMenu, RefreshConsole) to the next, dispatching menu
// keys to the operations handed in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/program.h"
#include "engine/types.h"
#include "platform/error_number.h"

namespace zev {

// The operations the menu reaches; the console does not depend on them.
struct Operations {
  std::function<void(Program&, engine::Device)> readDevice;
  std::function<void(Program&, engine::Device)> blankCheck;
  std::function<void(Program&)> programEpr2;
  std::function<void(Program&)> programMach;
  std::function<void(Program&)> eraseMach;
  std::function<void(Program&)> convertJedec;
};

enum class EntryPoint { kReturnToMenu, kRedrawMenu, kRefreshConsole };

// The command-line argument as the console reads it: leading blanks removed,
// a to z upper-cased.
std::string NormaliseArgument(std::string_view argument);
// Whether the port argument passes the check: a contiguous piece of "1234".
bool PortArgumentAccepted(std::string_view argument);

// Runs the console to its end and returns the exit status. A failure before
// the error handler is installed, or inside it, escapes as RuntimeFailure.
int RunConsole(Program& p, std::string_view argument, const Operations& ops);

// Runs from one entry point until the next one is due.
EntryPoint RunFrom(Program& p, const Operations& ops, EntryPoint entry);
EntryPoint ErrorHandler(Program& p, ErrorNumber number);

void DrawMenu(Program& p);

}  // namespace zev
