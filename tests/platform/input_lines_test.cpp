// Standard input a line at a time, from a pipe put in its place: lines cut
// at their bound, the last one without its end, and a signal ending a wait
// for a line that never comes.
#include "platform/input_lines.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/error_number.h"

namespace zev {
namespace {

// A pipe as standard input while it lives; what was written, then its end
// unless the writer is kept open.
class PipedInput {
 public:
  explicit PipedInput(const std::string& bytes, bool end = true) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    writer_ = fds[1];
    if (end) Close();
  }
  ~PipedInput() {
    Close();
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  void Close() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }

 private:
  int saved_ = -1;
  int writer_ = -1;
};

std::vector<std::optional<std::string>> AllLines(InputLines& lines, const StopSignals& signals,
                                                 std::size_t count) {
  std::vector<std::optional<std::string>> got;
  for (std::size_t i = 0; i < count; ++i) got.push_back(lines.Next(signals));
  return got;
}

TEST(InputLines, LinesComeOneAtATimeAndEachIsBounded) {
  StopSignals signals;
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::optional<std::string>> lines;  // then the end, for good
  };
  const std::string longLine(10000, 'x');
  const Case kCases[] = {
      {"answers", "\nq\n\n", {"", "q", ""}},
      {"a last line without its end", "\nq", {"", "q"}},
      {"nothing", "", {}},
      // Cut at 8 bytes; the rest of the line is dropped, not taken as lines.
      {"a long line", "123456789abc\nq\n", {"12345678", "q"}},
      {"a line far past any buffer", longLine + "\n\n", {"xxxxxxxx", ""}},
      {"a long last line", longLine, {"xxxxxxxx"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PipedInput input(c.input);
    InputLines lines(8);
    std::vector<std::optional<std::string>> expected = c.lines;
    expected.push_back(std::nullopt);
    expected.push_back(std::nullopt);
    EXPECT_EQ(AllLines(lines, signals, expected.size()), expected);
  }
}

TEST(InputLines, AStopSignalEndsTheWaitForALine) {
  StopSignals signals;
  PipedInput input("", false);  // an operator who says nothing
  InputLines lines(8);
  ::raise(SIGTERM);
  try {
    lines.Next(signals);
    FAIL() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.Status(), 128 + SIGTERM);
  }
}

}  // namespace
}  // namespace zev
