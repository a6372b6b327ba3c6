// Erasing the MACH: up to four attempts, each an "E" and its result.
#pragma once

#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"

namespace zev::engine {

constexpr int kEraseAttempts = 4;

// Done when an attempt erased the device. Fails: interrupted (at the
// acknowledgement, step kCommand, or the result, step kReply), not erased.
Result<Done> EraseMach(Session& session, FrontEnd& frontEnd);

}  // namespace zev::engine
