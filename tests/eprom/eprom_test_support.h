// Helpers of the EPROM scenario tests: a board that says one thing
// differently (the n-th occurrence of a reply byte replaced, for answers the
// simulator has no fault for).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/checks.h"
#include "tests/support/scenario.h"

namespace zev::test {

class ReplyRewriter : public SerialLink {
 public:
  ReplyRewriter(std::unique_ptr<SerialLink> inner, char from, int nth, char to)
      : inner_(std::move(inner)), from_(from), nth_(nth), to_(to) {}

  void Write(std::string_view bytes) override { inner_->Write(bytes); }
  std::size_t BytesWaiting() override { return inner_->BytesWaiting(); }
  std::string Read(std::size_t n) override {
    std::string bytes = inner_->Read(n);
    for (char& byte : bytes) {
      if (byte == from_ && ++seen_ == nth_) byte = to_;
    }
    return bytes;
  }

 private:
  std::unique_ptr<SerialLink> inner_;
  char from_;
  int nth_;
  char to_;
  int seen_ = 0;
};

// After Start(): the n-th `from` the board sends reaches the program as `to`.
inline void RewriteReply(Scenario& s, char from, int nth, char to) {
  s.wrapLink = [from, nth, to](std::unique_ptr<SerialLink> inner) -> std::unique_ptr<SerialLink> {
    return std::make_unique<ReplyRewriter>(std::move(inner), from, nth, to);
  };
  s.Reopen();
}

}  // namespace zev::test
