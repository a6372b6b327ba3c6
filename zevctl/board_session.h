// What every board's thread stands on: its own waiter (its port and the stop
// signals), the opener (traced with --trace), a session with the wait limit
// and the front end that shows its progress; the work run on them, and
// whatever it raises turned into the board's outcome, so that no thread
// ends without one.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/session.h"
#include "platform/stop_signals.h"
#include "platform/time.h"
#include "zevctl/board_watch.h"
#include "zevctl/outcome.h"
#include "zevctl/progress.h"
#include "zevctl/trace.h"

namespace zev::ctl {

struct BoardSurroundings {
  const StopSignals& signals;
  const Clock& clock;
  ProgressDisplay& display;
  Trace* trace = nullptr;
  Micros timeout = 0;
};

using BoardWork = std::function<Outcome(engine::Session&, BoardWatch&)>;

// `slot`: the board's line on the display.
Outcome RunOnSession(const BoardSurroundings& surroundings, std::size_t slot,
                     const BoardWork& work);

// The outcome of a failure: its status, name, what and detail.
Outcome Refusing(const Refusal& refusal);

// Now, as the records write it (RFC 3339, UTC, to the second).
std::string NowText();

}  // namespace zev::ctl
