// The board's identification on the title screen, and the hint that asks
// the operator to check cables, power and port.
#pragma once

#include "console/program.h"

namespace zev {

// Whether the board identified itself with its switches right; a 131 board
// sets p.boardModel for the rest of the run.
bool IdentifyBoard(Program& p);
void ShowCableHint(Program& p);

}  // namespace zev
