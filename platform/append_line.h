// Appending one line to a log that other programs may append to at the same
// time: one write() on a descriptor opened for appending, so lines never
// interleave.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// `line` gets its line end here. Raises RuntimeFailure with the file's error
// number when the file cannot be opened or the line not written whole.
void AppendLine(const std::string& path, std::string_view line);

}  // namespace zev
