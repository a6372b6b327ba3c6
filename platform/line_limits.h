// How long the board's line is waited for, the same for every kind of port.
#pragma once

#include "platform/time.h"

namespace zev {

// The opening: the board signals ready (DSR), a far port is connected and set.
constexpr Micros kOpenReadyLimit = 10 * kMicrosPerSecond;
// CTS, then DSR, before each write.
constexpr Micros kSendReadyLimit = 1 * kMicrosPerSecond;
// A transmitter that takes no byte for this long is stuck: the board is not
// taking data (at 9600 baud the kernel frees room every few milliseconds).
constexpr Micros kWriteStallLimit = 1 * kMicrosPerSecond;

// One character at the board's 9600 baud, 11 bits (start, 8 data, 2 stop),
// rounded up: no character comes sooner after the one before.
constexpr Micros kCharacterTime = (11 * kMicrosPerSecond + 9600 - 1) / 9600;

}  // namespace zev
