// Erasing the MACH device: up to four attempts, then the result.
#pragma once

#include "console/program.h"

namespace zev {

void EraseMach(Program& p);

}  // namespace zev
