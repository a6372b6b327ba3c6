// Who runs the program and where, for the records of a run.
#pragma once

#include <string>

namespace zev {

// This machine's name; empty when the system will not say.
std::string HostName();
// The user's login name: the session's, else the account of the user id,
// else $USER; empty when none is known.
std::string LoginName();

}  // namespace zev
