// Checks shared by the scenario tests of the operations: how a run ended,
// the screen at its last key, a title line drawn as the operator sees it,
// and the .MAC files a device reading writes, spelled out from the layouts.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// A 130 file: "ZEV130 N", then per row r and position j the complemented
// programming byte of P[r][j] = R[r][71 - j] and the read value R[r][j], then
// 216 bytes 0xFF.
inline std::string Mac130File(const std::vector<std::uint8_t>& readOrder) {
  std::string file = "ZEV130 N";
  for (int r = 0; r < 61; ++r) {
    for (int j = 0; j < 72; ++j) {
      const int programmed = readOrder[static_cast<std::size_t>(r * 72 + 72 - 1 - j)];
      file += static_cast<char>((15 - programmed) * 16 + programmed);
      file += static_cast<char>(readOrder[static_cast<std::size_t>(r * 72 + j)]);
    }
  }
  return file + std::string(216, '\xFF');
}

// A 131 file: "ZEV131 " and the flag, then byte j of row r = P[r][j] * 16 +
// R[r][j], then 3792 bytes 0x00.
inline std::string Mac131File(const std::vector<std::uint8_t>& readOrder, char flag = 'N') {
  std::string file = std::string("ZEV131 ") + flag;
  for (int r = 0; r < 61; ++r) {
    for (int j = 0; j < 72; ++j) {
      const int programmed = readOrder[static_cast<std::size_t>(r * 72 + 72 - 1 - j)];
      const int read = readOrder[static_cast<std::size_t>(r * 72 + j)];
      file += static_cast<char>(programmed * 16 + read);
    }
  }
  return file + std::string(3792, '\0');
}

}  // namespace zev::test
