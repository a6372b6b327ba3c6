// Programming the MACH device from a .MAC image: the file choice and load
// with its header check, the board's opening commands, the erase and switch
// waits, then the transfer and verification.
#pragma once

#include "console/program.h"

namespace zev {

void ProgramMach(Program& p);

}  // namespace zev
