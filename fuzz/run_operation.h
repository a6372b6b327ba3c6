// Starts the operation a run set-up names: one operation called as the menu
// would call it, or the whole console from start-up with every operation.
#pragma once

#include "console/program.h"
#include "fuzz/board_events.h"
#include "platform/serial_link.h"

namespace zev::fuzz {

// Returns when the operation does; ProgramExit, RuntimeFailure and the
// harness's WaitNeverEnds pass through.
void RunOperation(Program& p, const RunSetup& setup);

}  // namespace zev::fuzz
