// The engine's inputs: which socket, which device to check, which board, and
// what an operator's key does to a wait.
#pragma once

namespace zev::engine {

enum class Socket { kEpr1, kEpr2 };
// A device on the board: the EPROM in a socket, or the MACH.
enum class Device { kEpr1, kEpr2, kMach };
// A 131 board identifies itself as "ZEV131 V2.00"; every other is taken as a 130.
enum class BoardModel { k130, k131 };

// What an operator's key does to a wait. The board's dialogue fixes it wait
// by wait: some may be ended, some not, and a few end the program.
enum class OnKey { kIgnored, kEndsOperation, kEndsProgram };

}  // namespace zev::engine
