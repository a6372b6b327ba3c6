// The blank check's screens: the title, the EPROM type, the board's verdict
// and the address it found programmed.
#pragma once

#include "console/program.h"
#include "engine/types.h"

namespace zev {

void BlankCheck(Program& p, engine::Device target);

}  // namespace zev
