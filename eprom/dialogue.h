// The two ways an EPROM dialogue reports its outcome to the operator: a
// blinking fault with the error beep, or a success in green with the tune.
#pragma once

#include <string_view>

#include "console/program.h"

namespace zev {

void ReportFault(Program& p, std::string_view message);
void ReportSuccess(Program& p, std::string_view message);

}  // namespace zev
