// The file-name entry typed over the row of dots, and the image file name
// made from what was typed.
#pragma once

#include <string>
#include <string_view>

#include "console/program.h"

namespace zev {

constexpr std::size_t kNameDots = 8;
// Room on the row for a longer name; only the first 8 characters are used.
constexpr std::size_t kNameMaxTyped = 40;

// Reads one line over the dots of the name field, echoing it in yellow on
// black with the cursor shown. Backspace takes back the last character, Enter
// ends, Esc gives up (empty result); keys without a character are ignored.
// The result is TypedName of the line.
std::string EnterFileName(Program& p);

// A typed line as a name: it ends at a comma (as an input item does), and its
// leading and trailing blanks are removed.
std::string TypedName(std::string_view line);

// The first 8 characters of the typed name and the extension, upper-cased
// (a to z only). A typed extension stays: A.B gives A.B.BIN. The name is
// typed in code page 437, as the keyboard gives it, and made UTF-8, which is
// what the file system and the screen take.
std::string ImageFileName(std::string_view typed, std::string_view extension);

}  // namespace zev
