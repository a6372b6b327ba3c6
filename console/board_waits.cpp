/*
 * Builds the waits on the board from one pattern: look at what has arrived, poll the keyboard
 * where a key may end the wait, then sleep in the link's Wait. The state is tested again after
 * each wake-up, so an early one does no harm.
 */
#include "console/board_waits.h"

#include "console/console.h"

namespace zev {

void SendBytes(Program& p, std::string_view bytes) { p.board.Link().Send(bytes); }

std::size_t BytesWaiting(Program& p) { return p.board.Link().BytesWaiting(); }

std::string AwaitReply(Program& p) {
  BlinkMessage(p, "ATTENTE REPONSE");
  for (;;) {
    // A reply already waiting wins over a key press.
    if (BytesWaiting(p) > 0) {
      std::string reply = p.board.Link().Take(1);
      BlinkMessage(p, "");
      return reply;
    }
    if (PollKey(p)) return {};
    p.board.Link().Wait({.bytes = 1, .key = true}, std::nullopt);
  }
}

void AwaitRepliesWaiting(Program& p) {
  // The budget counts replies, so a board that keeps sending cannot hold this loop for ever.
  for (std::size_t left = kOneSecondOfLine; left > 0 && BytesWaiting(p) > 0; --left) {
    AwaitReply(p);
  }
}

void SendAndAwaitReply(Program& p, std::string& reply) {
  SendBytes(p, reply);
  reply = AwaitReply(p);
}

std::string ReadExact(Program& p, std::size_t n) {
  std::string data;
  data.reserve(n);
  while (data.size() < n) {
    if (BytesWaiting(p) > 0) {
      // Asks for no more than is still missing, so that bytes of a later reply stay queued.
      data += p.board.Link().Take(n - data.size());
      continue;
    }
    p.board.Link().Wait({.bytes = n - data.size()}, std::nullopt);
  }
  return data;
}

bool WaitForBytes(Program& p, std::size_t n) {
  for (;;) {
    if (BytesWaiting(p) >= n) return true;
    if (PollKey(p)) return false;
    p.board.Link().Wait({.bytes = n, .key = true}, std::nullopt);
  }
}

void ReopenLostChannel(Program& p) { p.board.Link().ReopenIfLost(); }

void FlushReceiveBuffer(Program& p) { p.board.Link().Flush(); }

}  // namespace zev
