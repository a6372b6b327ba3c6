// The exchanges every operation is built from: send, send and wait for one
// reply character (a key abandons the wait), wait for one, read a fixed count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/program.h"
#include "link/board_link.h"

namespace zev {

void SendBytes(Program& p, std::string_view bytes);
// Sends `reply` and replaces it with the board's one-character answer, or with
// the empty text when a key was pressed first.
void SendAndAwaitReply(Program& p, std::string& reply);
std::string AwaitReply(Program& p);
// AwaitReply for every reply already waiting, and for those that come
// meanwhile up to one second of the line.
void AwaitRepliesWaiting(Program& p);
std::size_t BytesWaiting(Program& p);
// Waits for exactly n bytes; neither a key nor time ends this wait.
std::string ReadExact(Program& p, std::size_t n);
// Waits until n bytes are waiting (true) or a key is pressed (false; the key
// is consumed).
bool WaitForBytes(Program& p, std::size_t n);
// Opens the port again by its name when its line was lost (a board unplugged
// and plugged back in) or an earlier reopening failed.
void ReopenLostChannel(Program& p);
// Discards what the board has sent, and what it sends meanwhile up to one
// second of the line.
void FlushReceiveBuffer(Program& p);

}  // namespace zev
