#include "station/sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/own_folders.h"
#include "station/sql_record_store.h"

namespace zev::station {
namespace {

constexpr SqlDialect kSqlite{
    .idColumn = "INTEGER PRIMARY KEY",
    .timeColumn = "TEXT",
    // The write lock at the start, so that two takers of a serial number
    // never both read the counter before either writes it.
    .beginWrite = "BEGIN IMMEDIATE",
    .schemaLock = "",
    .rowLock = "",
    .tableNamed = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = $1",
};

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class SqliteDatabase final : public SqlDatabase {
 public:
  SqliteDatabase(std::string path, StoreAccess access) : name_(std::move(path)) {
    const bool write = access == StoreAccess::kWrite;
    if (write) {
      const std::filesystem::path folder = std::filesystem::path(name_).parent_path();
      if (const auto reason = MakeOwnFolders(folder.string())) Fail(*reason);
    } else if (std::error_code error; !std::filesystem::exists(name_, error)) {
      // A folder this user may not search, a name too long: the system's words.
      Fail(error ? error.message() : "no such file: no records were written there");
    }
    sqlite3* opened = nullptr;
    const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    const int status =
        sqlite3_open_v2(name_.c_str(), &opened, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    db_.reset(opened);
    if (status != SQLITE_OK) Fail(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(status));
    sqlite3_busy_timeout(db_.get(), kSqliteBusyMilliseconds);
    sqlite3_extended_result_codes(db_.get(), 1);
    Run("PRAGMA foreign_keys = ON", {});
    if (write) UseWriteAheadJournal();
  }

  const SqlDialect& Dialect() const override { return kSqlite; }
  const std::string& Name() const override { return name_; }

  void Each(std::string_view sql, const std::vector<SqlValue>& values,
            const std::function<void(const SqlRow&)>& row) override {
    sqlite3_stmt* prepared = nullptr;
    Check(sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &prepared,
                             nullptr));
    // Finalized however the steps end, the read it holds let go with it.
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(prepared);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The texts name their parameters $1, $2, ... as PostgreSQL does.
      const int index =
          sqlite3_bind_parameter_index(statement.get(), ("$" + std::to_string(i + 1)).c_str());
      if (index == 0) continue;
      Check(std::visit([&](const auto& value) { return Bind(statement.get(), index, value); },
                       values[i]));
    }
    SqlRow columns;
    for (;;) {
      const int status = sqlite3_step(statement.get());
      if (status == SQLITE_DONE) return;
      if (status != SQLITE_ROW) Check(status);
      columns.clear();
      for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
        const auto* text = sqlite3_column_text(statement.get(), column);
        if (text == nullptr) {
          columns.emplace_back();
        } else {
          columns.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                           sqlite3_column_bytes(statement.get(), column)));
        }
      }
      row(columns);
    }
  }

 private:
  // Readers go on while a station writes; the mode stays with the file. The
  // change takes the file's lock without waiting for it, so the second
  // opener of a new file tries again while the first is at it.
  void UseWriteAheadJournal() {
    constexpr int kPause = 10;
    for (int waited = 0;; waited += kPause) {
      const int status =
          sqlite3_exec(db_.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
      if ((status & 0xFF) != SQLITE_BUSY || waited >= kSqliteBusyMilliseconds) {
        Check(status);
        return;
      }
      sqlite3_sleep(kPause);
    }
  }

  static int Bind(sqlite3_stmt* statement, int index, std::nullptr_t) {
    return sqlite3_bind_null(statement, index);
  }
  static int Bind(sqlite3_stmt* statement, int index, std::int64_t value) {
    return sqlite3_bind_int64(statement, index, value);
  }
  static int Bind(sqlite3_stmt* statement, int index, const std::string& value) {
    return sqlite3_bind_text64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
  }

  void Check(int status) const {
    if (status != SQLITE_OK) Fail(sqlite3_errmsg(db_.get()));
  }

  std::string name_;
  std::unique_ptr<sqlite3, CloseDatabase> db_;
};

}  // namespace

std::unique_ptr<RecordStore> OpenSqliteStore(const std::string& path, StoreAccess access) {
  if (path.empty()) throw StoreFailure("the records' file has no name");
  // An absolute path is always a file: SQLite takes ":memory:" and "" for
  // databases that vanish with the program.
  return MakeSqlRecordStore(
      std::make_unique<SqliteDatabase>(std::filesystem::absolute(path).string(), access), access);
}

}  // namespace zev::station
