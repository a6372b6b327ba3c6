// Helpers of the EPROM scenario tests: a board that says one thing
// differently (the n-th occurrence of a reply byte replaced, for answers the
// simulator has no fault for), the exit status of a run, the row-2 titles.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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
  s.program().boardChannel =
      std::make_unique<ReplyRewriter>(std::move(s.program().boardChannel), from, nth, to);
}

// Runs an operation; the exit status when it ended the program.
template <typename Operation>
std::optional<int> ExitStatusOf(Operation&& operation) {
  try {
    operation();
  } catch (const ProgramExit& exit) {
    return exit.Status();
  }
  return std::nullopt;
}

// The screen at the last key read; a run that read none fails the test.
inline const TextScreen& LastKeyScreen(const Scenario& s) {
  if (s.ScreensAtKeys().empty()) throw std::logic_error("the operation never waited for a key");
  return s.ScreensAtKeys().back();
}

// A title line as drawn on row 2: a blank, 12 rules, the title, `rules` more, a blank.
inline std::string TitleRow(std::string_view title, int rules) {
  std::string line = " ";
  for (int i = 0; i < 12; ++i) line += "─";
  line += title;
  for (int i = 0; i < rules; ++i) line += "─";
  return line + " ";
}

}  // namespace zev::test
