// Checks shared by the scenario tests of the operations: how a run ended,
// the screen at its last key, a title line drawn as the operator sees it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/scenario.h"

namespace zev::test {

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
