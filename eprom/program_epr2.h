// Programming the EPROM in socket EPR2 from a .BIN or .MAC file, in 64-byte
// blocks whose checksums the board echoes, with its progress and results.
#pragma once

#include "console/program.h"

namespace zev {

void ProgramEpr2(Program& p);

}  // namespace zev
