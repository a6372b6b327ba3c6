/*
 * Keeps one serial channel to the board; sending, counting and taking bytes all dereference it, so
 * Open must have succeeded first.
 */
#include "link/board_link.h"

namespace zev {

void BoardLink::Open(const std::string& name) {
  // If OpenBy throws, this name stays for the next ReopenIfLost.
  reopenName_ = name;
  OpenBy(name);
  reopenName_ = opener_.StableName(name);
}

void BoardLink::ReopenIfLost() {
  // A null channel means the last opening failed after the old one was dropped.
  if (channel_ != nullptr && !channel_->LineLost()) return;
  OpenBy(reopenName_);
}

void BoardLink::OpenBy(const std::string& name) {
  // The old descriptor first: it holds the port's lock.
  channel_.reset();
  channel_ = opener_.Open(name);
}

void BoardLink::Send(std::string_view bytes) { channel_->Write(bytes); }

std::size_t BoardLink::BytesWaiting() {
  waiter_.Yield();
  return channel_->BytesWaiting();
}

std::string BoardLink::Take(std::size_t n) { return channel_->Read(n); }

}  // namespace zev
