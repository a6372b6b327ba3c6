// zevctl stats and zevctl history: the station's records read back, the
// database only read, no board touched.
#pragma once

#include "zevctl/records_request.h"

namespace zev::ctl {

// The counts or the parts on standard output and status 0; a database that
// cannot be opened or read, "DB: reason" on standard error and status 3.
int RunRecords(const RecordsRequest& request);

}  // namespace zev::ctl
