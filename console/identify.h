// The board's identification on the title screen, and the hint that asks
// the operator to check cables, power and port.
#pragma once

#include "console/program.h"

namespace zev {

// Leaves "O" (identified, switches right) or "N" in p.boardReply.
void IdentifyBoard(Program& p);
void ShowCableHint(Program& p);

}  // namespace zev
