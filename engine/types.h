// The engine's inputs: which socket, which device to check, and what an
// operator's key does to a wait (the board model is in device/board_model.h).
#pragma once

#include "device/board_model.h"

namespace zev::engine {

enum class Socket { kEpr1, kEpr2 };
// A device on the board: the EPROM in a socket, or the MACH.
enum class Device { kEpr1, kEpr2, kMach };

// What an operator's key does to a wait. The board's dialogue fixes it wait
// by wait: some may be ended, some not, and a few end the program.
enum class OnKey { kIgnored, kEndsOperation, kEndsProgram };

}  // namespace zev::engine
