// A whole zevctl run: the file read once, the command on every board at
// once (each on its own port, waiter, session and thread), the result lines
// or JSON objects on standard output, failures and progress on standard
// error, the log appended; the exit status is the highest of all boards.
#pragma once

#include "zevctl/request.h"

namespace zev::ctl {

int Run(const Request& request);

}  // namespace zev::ctl
