/*
 * Keeps runs, parts and serial counters in SQL tables through the SqlDatabase interface, with the
 * differences between servers confined to its dialect. Opening for writing creates the schema if
 * there is none, opening for reading only checks it. After that a run is begun, its parts are
 * started and ended, and the run is ended; a part can start only while its run is open. A mutex
 * serialises the public calls, and the steps that must stand or fall together share a
 * WriteTransaction.
 */
#include "station/sql_record_store.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <mutex>
#include <utility>

namespace zev::station {

void SqlDatabase::Fail(std::string_view reason) const {
  throw StoreFailure(Name() + ": " + std::string(reason));
}

// Gathers what Each streams. A statement that returns no rows gives an empty list, which is how
// the updates with RETURNING below learn that they matched nothing.
std::vector<SqlRow> SqlDatabase::Run(std::string_view sql, const std::vector<SqlValue>& values) {
  std::vector<SqlRow> rows;
  Each(sql, values, [&rows](const SqlRow& row) { rows.push_back(row); });
  return rows;
}

namespace {

// The columns are signed 64-bit, so the upper half of the unsigned range cannot be stored; Stored
// refuses it.
constexpr std::int64_t kLargestStored = std::numeric_limits<std::int64_t>::max();

// The tables of version 1, after the meta table that holds the version.
std::vector<std::string> SchemaStatements(const SqlDialect& dialect) {
  const std::string id(dialect.idColumn);
  const std::string time(dialect.timeColumn);
  return {
      "CREATE TABLE runs (id " + id +
          ", job TEXT NOT NULL, job_file TEXT NOT NULL, job_sha256 TEXT NOT NULL,"
          " image_sha256 TEXT NOT NULL, host TEXT NOT NULL, operator TEXT NOT NULL,"
          " started " +
          time + " NOT NULL, ended " + time + ", why TEXT)",
      "CREATE TABLE parts (id " + id +
          ", run BIGINT NOT NULL REFERENCES runs (id), serial BIGINT, port TEXT NOT NULL,"
          " port_device TEXT, port_by_id TEXT, board TEXT, eprom_type TEXT, result TEXT NOT NULL,"
          " detail TEXT, position_unit TEXT, position_at BIGINT, position_total BIGINT,"
          " image_checksum TEXT, started " +
          time + " NOT NULL, ended " + time + ", record TEXT)",
      // The next number of each job; numbers below it were given once.
      "CREATE TABLE serial_counters (job TEXT PRIMARY KEY, next_serial BIGINT NOT NULL)",
      "CREATE INDEX parts_run ON parts (run)",
      "CREATE INDEX parts_serial ON parts (serial)",
      "CREATE INDEX parts_started ON parts (started)",
      "CREATE INDEX runs_job ON runs (job)",
  };
}

constexpr std::string_view kVersionQuery = "SELECT value FROM meta WHERE name = 'schema_version'";

// The columns of a PartRow, in the order ReadPart takes them; the record last,
// or in its place a NULL.
std::string PartColumns(bool withRecord) {
  // ReadPart takes columns by position, so a change here needs the same change there. The NULL
  // keeps the row 22 columns wide when the record is not wanted.
  return std::string(
             "SELECT p.id, p.run, r.job, r.job_sha256, r.image_sha256, p.serial, p.port,"
             " p.started, p.ended, r.operator, r.host, p.port_device, p.port_by_id, p.board,"
             " p.eprom_type, p.result, p.detail, p.position_unit, p.position_at,"
             " p.position_total, p.image_checksum, ") +
         (withRecord ? "p.record" : "NULL") + " FROM parts p JOIN runs r ON r.id = p.run";
}

// Rolls back on leaving the scope unless Commit succeeded, so an exception between the two leaves
// none of the writes behind.
class WriteTransaction {
 public:
  explicit WriteTransaction(SqlDatabase& database) : database_(database) {
    // If this throws, the destructor does not run, so no ROLLBACK is sent for a transaction that
    // never began.
    database_.Run(database_.Dialect().beginWrite, {});
  }
  ~WriteTransaction() {
    if (committed_) return;
    // The failure that brought us here is the one to tell.
    try {
      // An exception leaving a destructor would end the program, so a failed rollback is
      // swallowed.
      database_.Run("ROLLBACK", {});
    } catch (const StoreFailure&) {  // NOLINT(bugprone-empty-catch)
    }
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void Commit() {
    database_.Run("COMMIT", {});
    // Set only once COMMIT has returned: if it throws, the destructor still sends ROLLBACK.
    committed_ = true;
  }

 private:
  SqlDatabase& database_;
  bool committed_ = false;
};

// Each public call takes the mutex and the private helpers rely on it being held, so a helper must
// not call a public method: the mutex is not recursive. The constructor works without it, as no
// other thread can have the store yet.
class SqlRecordStore final : public RecordStore {
 public:
  SqlRecordStore(std::unique_ptr<SqlDatabase> database, StoreAccess access)
      : db_(std::move(database)) {
    if (access == StoreAccess::kWrite) {
      Migrate();
    } else {
      CheckVersion();
    }
  }

  std::int64_t BeginRun(const RunStart& run) override {
    const std::lock_guard lock(mutex_);
    return Id(
        db_->Run("INSERT INTO runs (job, job_file, job_sha256, image_sha256, host, operator,"
                 " started) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
                 {run.job, run.jobFile, run.jobSha256, run.imageSha256, run.host, run.operatorName,
                  run.started}));
  }

  void EndRun(std::int64_t run, std::string_view ended, std::string_view why) override {
    const std::lock_guard lock(mutex_);
    // The test for a missing end makes ending a one-time step: a second call matches no row and
    // leaves the first end and reason as they were.
    const auto rows = db_->Run(
        "UPDATE runs SET ended = $2, why = $3 WHERE id = $1 AND ended IS NULL RETURNING id",
        {run, std::string(ended), std::string(why)});
    if (rows.empty()) NotOpen("run", "runs", run);
  }

  StartedPart StartPart(const PartStart& part) override {
    const std::lock_guard lock(mutex_);
    WriteTransaction transaction(*db_);
    // Read inside the transaction, for both the job's name, which keys the serial counter, and the
    // end, which must still be NULL.
    const auto runs = db_->Run("SELECT job, ended FROM runs WHERE id = $1", {part.run});
    if (runs.empty()) db_->Fail("no run " + std::to_string(part.run));
    if (runs[0][1]) db_->Fail("run " + std::to_string(part.run) + " has ended");
    StartedPart started;
    // Stays NULL in the row when the job asks for no serial number.
    SqlValue serial = nullptr;
    if (part.serial) {
      // The counter moves in the same transaction as the insert below: if the insert fails, the
      // rollback returns the number too.
      const std::int64_t number = TakeSerial(runs[0][0].value_or(""), *part.serial);
      started.serial = static_cast<std::uint64_t>(number);
      serial = number;
    }
    started.id = Id(db_->Run(
        "INSERT INTO parts (run, serial, port, started, result) VALUES ($1, $2, $3, $4, $5)"
        " RETURNING id",
        {part.run, serial, part.port, part.started, std::string(kPartInProgress)}));
    transaction.Commit();
    return started;
  }

  void EndPart(std::int64_t part, const PartEnd& end) override {
    const std::lock_guard lock(mutex_);
    // As with runs, only a part without an end is updated, so a finished part's result cannot be
    // overwritten.
    const auto rows = db_->Run(
        "UPDATE parts SET port_device = $2, port_by_id = $3, board = $4, eprom_type = $5,"
        " result = $6, detail = $7, position_unit = $8, position_at = $9, position_total = $10,"
        " image_checksum = $11, ended = $12, record = $13 WHERE id = $1 AND ended IS NULL"
        " RETURNING id",
        {part, end.portDevice, Optional(end.portById), end.board, end.epromType, end.result,
         end.detail, Optional(end.positionUnit), Optional(end.positionAt, "position"),
         Optional(end.positionTotal, "position"), end.imageChecksum, end.ended, end.record});
    if (rows.empty()) NotOpen("part", "parts", part);
  }

  // The mutex is held until the last row has been handed over, so a callback that called the store
  // would try to lock it a second time on the same thread.
  void EachPart(const PartQuery& query, const std::function<void(const PartRow&)>& part) override {
    const std::lock_guard lock(mutex_);
    std::string sql = PartColumns(query.withRecord);
    std::vector<SqlValue> values;
    const auto where = [&](std::string_view condition, SqlValue value) {
      // The value is added first so that its position is the placeholder's number: a job and a
      // since give "WHERE r.job = $1 AND p.started >= $2".
      values.push_back(std::move(value));
      sql += values.size() == 1 ? " WHERE " : " AND ";
      sql += condition;
      sql += "$" + std::to_string(values.size());
    };
    if (query.job) where("r.job = ", *query.job);
    if (query.serial) where("p.serial = ", Stored(*query.serial, "serial number"));
    if (query.since) where("p.started >= ", *query.since);
    if (query.failedOnly) {
      // This condition binds no value, so it must come after the others: placed before them, the
      // next call of where would still see a first value and write a second WHERE.
      sql += values.empty() ? " WHERE " : " AND ";
      sql += "p.result <> 'ok'";
    }
    // Times are compared as text, which follows time order while they are all written in the same
    // UTC form. The id settles the order of parts with an equal start.
    sql += " ORDER BY p.started DESC, p.id DESC";
    if (query.limit) {
      values.emplace_back(Stored(*query.limit, "limit"));
      sql += " LIMIT $" + std::to_string(values.size());
    }
    db_->Each(sql, values, [&](const SqlRow& row) { part(ReadPart(row)); });
  }

 private:
  void Migrate() {
    WriteTransaction transaction(*db_);
    // Taken before the version is read: a second station opening the same empty database waits
    // here, then finds the version and skips the creation.
    if (!db_->Dialect().schemaLock.empty()) db_->Run(db_->Dialect().schemaLock, {});
    db_->Run("CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)", {});
    const std::optional<int> version = StoredVersion();
    if (!version) {
      for (const std::string& statement : SchemaStatements(db_->Dialect())) {
        db_->Run(statement, {});
      }
      // Written in the same transaction as the tables, so a version is not seen without them, nor
      // they without it.
      db_->Run("INSERT INTO meta (name, value) VALUES ('schema_version', $1)",
               {std::to_string(kSchemaVersion)});
    }
    // The first version has nothing older to migrate from; the steps from
    // one version to the next go here, each in this transaction.
    transaction.Commit();
  }

  void CheckVersion() {
    // The table is looked up first because selecting from a missing one would fail with the
    // database's own error. StoredVersion runs only when it exists.
    if (db_->Run(db_->Dialect().tableNamed, {std::string("meta")}).empty() || !StoredVersion()) {
      db_->Fail("holds no station records");
    }
  }

  // The version of the schema; none when the database has none yet. A
  // version this program does not know is refused.
  std::optional<int> StoredVersion() {
    const auto rows = db_->Run(kVersionQuery, {});
    if (rows.empty()) return std::nullopt;
    const std::string text = rows[0][0].value_or("");
    int version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    // The whole text must be a number of at least 1: "1x" stops before the end, and "" and "0" are
    // refused as well.
    if (error != std::errc() || end != text.data() + text.size() || version < 1) {
      db_->Fail("holds an unknown schema version \"" + text + "\"");
    }
    if (version > kSchemaVersion) {
      db_->Fail("holds records of a newer program (schema version " + text + "; this one knows " +
                std::to_string(kSchemaVersion) + ")");
    }
    return version;
  }

  // The job's next number, within the caller's transaction: the counter's
  // row is locked until it commits, so no other station takes the same.
  std::int64_t TakeSerial(const std::string& job, const SerialRequest& request) {
    const std::int64_t first = Stored(request.first, "serial number");
    // The job's first serial creates its counter and later ones leave it alone, so the select
    // below has a row to lock.
    db_->Run(
        "INSERT INTO serial_counters (job, next_serial) VALUES ($1, $2)"
        " ON CONFLICT (job) DO NOTHING",
        {job, first});
    const auto rows = db_->Run("SELECT next_serial FROM serial_counters WHERE job = $1" +
                                   std::string(db_->Dialect().rowLock),
                               {job});
    if (rows.empty()) db_->Fail("the serial counter of job " + job + " is gone");
    // The counter never goes back, but a higher first moves it on. With the counter at 105, a
    // first of 200 gives 200, while a first of 100 still gives 105.
    const std::int64_t number = std::max(Integer(rows[0][0]), first);
    const std::int64_t step = Stored(request.step, "serial step");
    // Written as a subtraction so that the test itself cannot overflow; number is at least first
    // and so not negative. A number whose successor cannot be stored is refused, not given out as
    // the last.
    if (step > kLargestStored - number) {
      db_->Fail("job " + job + " has no serial number after " + std::to_string(number) +
                " that the records can hold");
    }
    db_->Run("UPDATE serial_counters SET next_serial = $2 WHERE job = $1", {job, number + step});
    return number;
  }

  // Called after an update matched nothing, to tell an unknown id from a row already ended. Table
  // names cannot be bound as values, so the name is joined into the statement; the callers pass
  // literals.
  [[noreturn]] void NotOpen(std::string_view what, std::string_view table, std::int64_t id) {
    const std::string name = std::string(what) + " " + std::to_string(id);
    if (db_->Run("SELECT id FROM " + std::string(table) + " WHERE id = $1", {id}).empty()) {
      db_->Fail("no " + name);
    }
    db_->Fail(name + " has already ended");
  }

  // Compared as unsigned before the cast, which would otherwise turn 2^63 into a negative number.
  std::int64_t Stored(std::uint64_t value, std::string_view what) const {
    if (value > static_cast<std::uint64_t>(kLargestStored)) {
      db_->Fail(std::string(what) + " " + std::to_string(value) +
                " is beyond what the records hold");
    }
    return static_cast<std::int64_t>(value);
  }

  // An absent value is stored as NULL, so that reading it back gives none and not an empty text or
  // a zero.
  SqlValue Optional(const std::optional<std::string>& text) const {
    if (!text) return nullptr;
    return *text;
  }

  SqlValue Optional(const std::optional<std::uint64_t>& value, std::string_view what) const {
    if (!value) return nullptr;
    return Stored(*value, what);
  }

  std::int64_t Integer(const std::optional<std::string>& text) const {
    std::int64_t value = 0;
    // A NULL becomes "" and fails the parse below, so required number columns cannot pass as 0.
    // The reference keeps the temporary string alive to the end of the function.
    const std::string& digits = text.value_or("");
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
      db_->Fail("holds \"" + digits + "\" where a number belongs");
    }
    return value;
  }

  // NULL stays none here, unlike in Integer. The column is signed, so a negative value is possible
  // in it and is refused before the cast could make it huge.
  std::optional<std::uint64_t> Unsigned(const std::optional<std::string>& text) const {
    if (!text) return std::nullopt;
    const std::int64_t value = Integer(text);
    if (value < 0) db_->Fail("holds " + *text + " where a count belongs");
    return static_cast<std::uint64_t>(value);
  }

  std::int64_t Id(const std::vector<SqlRow>& rows) const {
    if (rows.size() != 1) db_->Fail("gave no id for the new row");
    return Integer(rows[0][0]);
  }

  // The indexes follow the select list in PartColumns. Columns read with text turn NULL into "",
  // the others keep it as none.
  PartRow ReadPart(const SqlRow& row) const {
    const auto text = [&](std::size_t column) { return row.at(column).value_or(""); };
    PartRow part;
    part.id = Integer(row.at(0));
    part.run = Integer(row.at(1));
    part.job = text(2);
    part.jobSha256 = text(3);
    part.imageSha256 = text(4);
    part.serial = Unsigned(row.at(5));
    part.port = text(6);
    part.started = text(7);
    part.ended = row.at(8);
    part.operatorName = text(9);
    part.host = text(10);
    part.end.portDevice = text(11);
    part.end.portById = row.at(12);
    part.end.board = text(13);
    part.end.epromType = text(14);
    part.end.result = text(15);
    part.end.detail = text(16);
    part.end.positionUnit = row.at(17);
    part.end.positionAt = Unsigned(row.at(18));
    part.end.positionTotal = Unsigned(row.at(19));
    part.end.imageChecksum = text(20);
    // Column 8 is read twice: part.ended keeps the NULL that marks a part in progress, while this
    // copy is "" for it.
    part.end.ended = text(8);
    part.end.record = text(21);
    return part;
  }

  std::unique_ptr<SqlDatabase> db_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<RecordStore> MakeSqlRecordStore(std::unique_ptr<SqlDatabase> database,
                                                StoreAccess access) {
  // The constructor already talks to the database, so StoreFailure can be raised from here; the
  // database object is then destroyed with the half-built store.
  return std::make_unique<SqlRecordStore>(std::move(database), access);
}

}  // namespace zev::station
