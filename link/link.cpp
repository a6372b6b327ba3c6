#include "link/link.h"

#include <algorithm>

#include "console/console.h"

namespace zev {

void SendBytes(Program& p, std::string_view bytes) { p.channel().Write(bytes); }

namespace {

// What one second of the line carries at 9600 baud, 11 bits a character.
constexpr std::size_t kOneSecondOfLine = 9600 / 11;

}  // namespace

std::size_t BytesWaiting(Program& p) {
  // Every loop that takes input asks this first; a board that never stops
  // sending must not keep signals, keys and the screen waiting.
  p.io.waiter.Yield();
  return p.channel().BytesWaiting();
}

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

void AwaitRepliesWaiting(Program& p) {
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

void ReopenLostChannel(Program& p) {
  if (p.boardChannel != nullptr && !p.channel().LineLost()) return;
  // The old descriptor first: it holds the port's lock.
  p.boardChannel.reset();
  p.boardChannel = p.io.serialOpener.Open(p.portArgument);
}

void FlushReceiveBuffer(Program& p) {
  // What has come so far, and what comes meanwhile up to a bound: a board that
  // never stops sending would otherwise hold the program here for ever.
  std::size_t left = BytesWaiting(p) + kOneSecondOfLine;
  while (left > 0) {
    const std::size_t waiting = BytesWaiting(p);
    if (waiting == 0) break;
    left -= p.channel().Read(std::min(waiting, left)).size();
  }
}

}  // namespace zev
