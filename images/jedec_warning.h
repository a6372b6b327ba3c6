// The warning a conversion shows when the JEDEC file fails a check: what the
// file says against what was computed, and the operator's choice to go on.
#pragma once

#include <vector>

#include "console/program.h"
#include "formats/jedec_checks.h"

namespace zev {

// Shows the checks that failed with the error beep and asks whether to go
// on: true for O, false for N or Esc. Leaves the work area and the prompt
// row blank.
bool ConfirmDespiteFailedChecks(Program& p, const std::vector<JedecCheck>& checks);

}  // namespace zev
