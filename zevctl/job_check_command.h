// zevctl job check: a station's job file and its image checked, no board
// touched.
#pragma once

#include <string>

namespace zev::ctl {

// The summary on standard output and status 0, or every fault on standard
// error, one a line, and status 3 (a file error).
int RunJobCheck(const std::string& jobFile);

}  // namespace zev::ctl
