// The screens of programming the EPROM in EPR2 from a .BIN or .MAC file: the
// reminder, the file choice, the type, the progress and the board's results.
#pragma once

#include "console/program.h"

namespace zev {

void ProgramEpr2(Program& p);

}  // namespace zev
