// zevboard's main loop: the board model behind the pseudo-terminal, until a
// stop signal arrives. It sleeps in poll() until a host byte, a signal or the
// next due output byte, so an idle board uses no CPU.
#pragma once

#include "sim/board.h"
#include "zevboard/terminal.h"

namespace zev::board {

// Blocks SIGINT, SIGTERM and SIGHUP and returns a descriptor that reports them.
UniqueFd StopSignals();

// Runs until the stop descriptor becomes readable, handing the board's bytes
// to the terminal at ticks of `latency` (0: as soon as they are out). Throws
// std::runtime_error when the terminal fails.
void Serve(sim::Board& board, const PseudoTerminal& terminal, const UniqueFd& stop, Micros latency);

}  // namespace zev::board
