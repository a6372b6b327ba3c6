/*
 * Puts SQLite and PostgreSQL behind one interface for the store's tests. Fresh gives a location
 * string, and Raw and Tables take that string back to look at the database directly. ColumnsOf
 * only builds the statement, which the caller can run through Raw. The SQLite backend owns the
 * folder of its files, while the PostgreSQL one borrows the shared server.
 */
#include "tests/station/store_backends.h"

#include <sqlite3.h>

#include <stdexcept>

#include "tests/support/postgres_server.h"
#include "tests/support/scratch_dir.h"

namespace zev::test {
namespace {

class SqliteBackend final : public StoreBackend {
 public:
  // Only a path is made up here, records1.sqlite first; no file exists until something creates it.
  std::string Fresh() override {
    return (dir_.Path() / ("records" + std::to_string(++count_) + ".sqlite")).string();
  }

  RawRows Raw(const std::string& where, const std::string& sql) override {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(where.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // SQLite usually hands out a handle even when opening fails, and it must still be closed.
      sqlite3_close(db);
      throw std::runtime_error("cannot open " + where);
    }
    RawRows rows;
    char* error = nullptr;
    const int status = sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
          // Called once for each result row. The lambda captures nothing, so that it converts to a
          // C function pointer, and rows reaches it through the void pointer.
          auto& row = static_cast<RawRows*>(out)->emplace_back();
          for (int i = 0; i < columns; ++i) row.emplace_back(values[i] ? values[i] : "");
          return 0;
        },
        &rows, &error);
    // The message is copied before it is freed, and the throw waits until the handle is closed, so
    // a failed statement leaks neither.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (status != SQLITE_OK) throw std::runtime_error(sql + ": " + message);
    return rows;
  }

  RawRows Tables(const std::string& where) override {
    // Raw would throw for a missing file; here that counts as having no tables.
    if (!std::filesystem::exists(where)) return {};
    return Raw(where, "SELECT name FROM sqlite_master WHERE type = 'table'");
  }

  std::string ColumnsOf(std::string_view table) const override {
    return "SELECT name FROM pragma_table_info('" + std::string(table) + "') ORDER BY cid";
  }

 private:
  ScratchDir dir_{"zev_store"};
  int count_ = 0;
};

class PostgresBackend final : public StoreBackend {
 public:
  explicit PostgresBackend(PostgresServer& server) : server_(server) {}

  std::string Fresh() override { return server_.NewDatabase(); }

  RawRows Raw(const std::string& where, const std::string& sql) override {
    return PostgresServer::Query(where, sql);
  }

  RawRows Tables(const std::string& where) override {
    return Raw(where, "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = 'public'");
  }

  std::string ColumnsOf(std::string_view table) const override {
    return "SELECT column_name FROM information_schema.columns WHERE table_name = '" +
           std::string(table) + "' ORDER BY ordinal_position";
  }

 private:
  PostgresServer& server_;
};

}  // namespace

std::unique_ptr<StoreBackend> MakePostgresBackend(std::string& why) {
  PostgresServer* server = SharedPostgresServer(why);
  if (server == nullptr) return nullptr;
  // The reference stays good because the shared server lives until the program ends. The server
  // numbers the databases itself, so several backends never get the same name.
  return std::make_unique<PostgresBackend>(*server);
}

std::unique_ptr<StoreBackend> MakeSqliteBackend() { return std::make_unique<SqliteBackend>(); }

}  // namespace zev::test
