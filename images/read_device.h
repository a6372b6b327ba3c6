// Reading a device on the board into an image file: the EPROM in EPR1 or EPR2
// into a .BIN file, the MACH into a .MAC file.
#pragma once

#include "console/program.h"

namespace zev {

// kind: 2 = EPR2, 3 = MACH, anything else EPR1. The file appears only when
// the whole contents arrived; every other way out leaves the directory as it
// was.
void ReadDevice(Program& p, int kind);

}  // namespace zev
