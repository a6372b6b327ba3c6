// The table of operations the menu dispatches to.
#pragma once

#include "console/main_loop.h"

namespace zev {

Operations MakeOperations();

}  // namespace zev
