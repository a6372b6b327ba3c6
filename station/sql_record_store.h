// The records' schema and statements, one text for SQLite and PostgreSQL:
// each database says the few words where their dialects differ and runs the
// statements, every value bound as a parameter ($1, $2, ...).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "station/record_store.h"

namespace zev::station {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
// Every column as text; a NULL as none.
using SqlRow = std::vector<std::optional<std::string>>;

struct SqlDialect {
  std::string_view idColumn;    // a primary key the database numbers itself
  std::string_view timeColumn;  // RFC 3339 text, compared byte by byte whatever the locale
  std::string_view beginWrite;  // a transaction that will write, its lock taken at once
  std::string_view schemaLock;  // keeps a second opener out of a migration; empty: beginWrite does
  std::string_view rowLock;     // ends the SELECT of a row the transaction will change
  std::string_view tableNamed;  // a row when the table $1 exists
};

class SqlDatabase {
 public:
  virtual ~SqlDatabase() = default;

  virtual const SqlDialect& Dialect() const = 0;
  // The file or the server, as a message may show it.
  virtual const std::string& Name() const = 0;
  // One statement, its rows handed to `row` one at a time as the database
  // gives them, so that a long answer is never held whole. Raises
  // StoreFailure; what `row` raises is raised once the statement has ended,
  // the database ready for the next.
  virtual void Each(std::string_view sql, const std::vector<SqlValue>& values,
                    const std::function<void(const SqlRow&)>& row) = 0;
  // One statement with few rows, none for most: all of them.
  std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& values);

  [[noreturn]] void Fail(std::string_view reason) const;
};

// The store on an open database: with kWrite its schema created or migrated
// first, with kRead only its version checked.
std::unique_ptr<RecordStore> MakeSqlRecordStore(std::unique_ptr<SqlDatabase> database,
                                                StoreAccess access);

}  // namespace zev::station
