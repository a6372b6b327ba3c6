#include "link/link.h"

#include "console/console.h"

namespace zev {

void SendBytes(Program& p, std::string_view bytes) { p.channel().Write(bytes); }

std::size_t BytesWaiting(Program& p) { return p.channel().BytesWaiting(); }

std::string AwaitReply(Program& p) {
  BlinkMessage(p, "ATTENTE REPONSE");
  for (;;) {
    // A reply already waiting wins over a key press.
    if (BytesWaiting(p) > 0) {
      std::string reply = p.channel().Read(1);
      BlinkMessage(p, "");
      return reply;
    }
    if (PollKey(p)) return {};
    p.io.waiter.Wait({.bytes = 1, .key = true}, std::nullopt);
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
      data += p.channel().Read(n - data.size());
      continue;
    }
    p.io.waiter.Wait({.bytes = n - data.size()}, std::nullopt);
  }
  return data;
}

bool WaitForBytes(Program& p, std::size_t n) {
  for (;;) {
    if (BytesWaiting(p) >= n) return true;
    if (PollKey(p)) return false;
    p.io.waiter.Wait({.bytes = n, .key = true}, std::nullopt);
  }
}

void FlushReceiveBuffer(Program& p) {
  while (BytesWaiting(p) > 0) p.channel().Read(BytesWaiting(p));
}

}  // namespace zev
