// The databases the store's tests run on: an SQLite file in a scratch folder
// and, where one can be started, a PostgreSQL server of the tests' own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zev::test {

using RawRows = std::vector<std::vector<std::string>>;

class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Where a new, empty database is.
  virtual std::string Fresh() = 0;
  // A statement run past the store, each NULL as "".
  virtual RawRows Raw(const std::string& where, const std::string& sql) = 0;
  // The database's tables, none when it does not exist.
  virtual RawRows Tables(const std::string& where) = 0;
  // The statement that lists a table's columns in their order.
  virtual std::string ColumnsOf(std::string_view table) const = 0;
};

std::unique_ptr<StoreBackend> MakeSqliteBackend();
// None when no server could be started; `why` says why.
std::unique_ptr<StoreBackend> MakePostgresBackend(std::string& why);

}  // namespace zev::test
