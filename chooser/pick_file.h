// The file picker: lists the files of the current directory with one or two
// extensions, newest first, in a scrolling box, and gives the chosen name.
#pragma once

#include <string>
#include <string_view>

#include "console/program.h"

namespace zev {

// The chosen file's name; empty after Esc, or after Enter on an empty box.
std::string PickFile(Program& p, std::string_view ext1, std::string_view ext2);

}  // namespace zev
