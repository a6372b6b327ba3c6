// The records in an SQLite file on this machine, shared by the programs that
// open it at the same time (a write-ahead journal, and a wait for the lock).
#pragma once

#include <memory>
#include <string>

#include "station/record_store.h"

namespace zev::station {

// How long a write waits for another program's before the store fails.
constexpr int kSqliteBusyMilliseconds = 10'000;

// `path` relative to the working folder; with kWrite, the file and its
// missing folders (mode 0700) are created. Raises StoreFailure.
std::unique_ptr<RecordStore> OpenSqliteStore(const std::string& path, StoreAccess access);

}  // namespace zev::station
