// The records on a PostgreSQL server, which the stations of a line share:
// the same schema as the SQLite file's, reached through libpq.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "station/record_store.h"

namespace zev::station {

// How long the connection may take before the store fails: a server that
// cannot be reached must not hold the station. The URL may say otherwise.
constexpr int kPostgresConnectSeconds = 5;

// `url` as libpq reads it ("postgresql://user@host:port/database?..."). With
// kRead, nothing is created and every transaction only reads. Raises
// StoreFailure, never showing a password the URL holds.
std::unique_ptr<RecordStore> OpenPostgresStore(const std::string& url, StoreAccess access);

// The URL as a message may show it: any password in it replaced by "***".
std::string MaskedUrl(std::string_view url);

}  // namespace zev::station
