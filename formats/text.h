// Letters and numbers as the console writes them, for every layer that lays
// out text: a to z upper-cased, numbers with their blanks or right-aligned.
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

}  // namespace zev
