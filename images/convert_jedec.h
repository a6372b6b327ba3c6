// The JEDEC conversion (menu key C): a .JED file chosen in the picker becomes
// a .MAC image of the same base name for the board in use.
#pragma once

#include "console/program.h"

namespace zev {

void ConvertJedec(Program& p);

}  // namespace zev
