// Asking the board whether the device in a socket is blank: the EPROM in EPR1
// or EPR2 (kind 1 or 2, with its type and an address found programmed) or
// the MACH130 (kind 3).
#pragma once

#include "console/program.h"

namespace zev {

void BlankCheck(Program& p, int kind);

}  // namespace zev
