// The ways a MACH dialogue with the board ends early: the operator's
// interruption, or a command the board did not echo.
#pragma once

#include <string_view>

#include "console/program.h"

namespace zev {

// "DEMANDE D'INTERRUPTION" blinking, then the key prompt.
void ShowInterruption(Program& p);
// Sends the command and waits for one reply. False, after the interruption
// (a key ended the wait) or the cable hint (a wrong echo, when checked).
bool MachCommandAccepted(Program& p, char command, bool echoChecked);

}  // namespace zev
