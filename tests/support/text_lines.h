// A program's output as the tests compare it: its lines, without their
// line ends; a last line without one counts too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zev::test {

inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace zev::test
