/*
 * Picks the database backend from the prefix of the location string, works out the default
 * location, and builds the list form of the part query on the streaming EachPart.
 */
#include "station/record_store.h"

#include <cstdlib>

#include "station/postgres_store.h"
#include "station/sqlite_store.h"

namespace zev::station {

std::vector<PartRow> RecordStore::Parts(const PartQuery& query) {
  std::vector<PartRow> parts;
  EachPart(query, [&parts](const PartRow& part) { parts.push_back(part); });
  return parts;
}

std::unique_ptr<RecordStore> OpenRecordStore(const std::string& where, StoreAccess access) {
  // The match is case-sensitive; a string with another prefix falls through and is taken as a file
  // path.
  if (where.starts_with("postgresql://") || where.starts_with("postgres://")) {
    return OpenPostgresStore(where, access);
  }
  return OpenSqliteStore(where, access);
}

std::string DefaultRecordStore() {
  constexpr std::string_view kFile = "/zevprog/records.sqlite";
  // A relative XDG_DATA_HOME is to be ignored, as an unset one.
  const char* data = std::getenv("XDG_DATA_HOME");
  // An empty value fails this test too and falls back to HOME.
  if (data != nullptr && data[0] == '/') return data + std::string(kFile);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    throw StoreFailure("no home folder for the records (HOME is not set): name a database");
  }
  return home + std::string("/.local/share") + std::string(kFile);
}

}  // namespace zev::station
