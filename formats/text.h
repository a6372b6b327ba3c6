// Letters and numbers as the console writes them, for every layer that lays
// out text: a to z upper-cased, numbers with their blanks or right-aligned,
// rules of a repeated character.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// Upper-cases a to z only, as the console does with every key.
std::string UpperAscii(std::string_view text);
// Numbers as the console prints them: a blank or minus, the digits, a blank.
std::string NumberText(long value);
// A number right-aligned in `width` columns.
std::string RightAligned(long value, int width);
// `piece` `times` times over: the frame's rules, whose characters take
// several bytes. Inline, so that tests which link no formats use it too.
inline std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace zev
