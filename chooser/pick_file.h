// The file picker: lists the files of the current directory with one or two
// extensions, newest first, in a scrolling box, and leaves the choice in
// p.chosenFile (empty after Esc).
#pragma once

#include <string_view>

#include "console/program.h"

namespace zev {

void PickFile(Program& p, std::string_view ext1, std::string_view ext2);

}  // namespace zev
