// The case of the ASCII letters only, whatever the locale: the file store's
// names and the keys compare so, and no byte outside A to Z changes.
#pragma once

#include <algorithm>
#include <string_view>

namespace zev {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace zev
