#include "link/board_link.h"

#include <algorithm>

namespace zev {

void BoardLink::Open(const std::string& portArgument) {
  portArgument_ = portArgument;
  // The old descriptor first: it holds the port's lock.
  channel_.reset();
  channel_ = opener_.Open(portArgument_);
}

void BoardLink::ReopenIfLost() {
  if (channel_ != nullptr && !channel_->LineLost()) return;
  Open(portArgument_);
}

void BoardLink::Send(std::string_view bytes) { channel_->Write(bytes); }

std::size_t BoardLink::BytesWaiting() {
  waiter_.Yield();
  return channel_->BytesWaiting();
}

std::string BoardLink::Take(std::size_t n) { return channel_->Read(n); }

void BoardLink::Flush() {
  // What has come so far, and what comes meanwhile up to a bound: a board that
  // never stops sending would otherwise hold the program here for ever.
  std::size_t left = BytesWaiting() + kOneSecondOfLine;
  while (left > 0) {
    const std::size_t waiting = BytesWaiting();
    if (waiting == 0) break;
    left -= Take(std::min(waiting, left)).size();
  }
}

}  // namespace zev
