#include "zevprog/operations.h"

namespace zev {

Operations MakeOperations() { return Operations{}; }

}  // namespace zev
