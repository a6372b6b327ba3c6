// The station's records: one row per run and one per part, in SQLite on this
// machine or in PostgreSQL shared by the stations of a line, the same schema
// in both. Serial numbers are handed out here, each in the transaction that
// writes its part's row, so no number is given twice whoever asks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zev::station {

// Raised when a column or a table is added or changes its meaning; an older
// database is migrated on opening, a newer one refused.
constexpr int kSchemaVersion = 1;

// The database could not be opened, migrated, read or written: the station
// stops before the next part. `what()` names the database and the reason.
class StoreFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunStart {
  std::string job{};        // the job's name
  std::string jobFile{};    // absolute
  std::string jobSha256{};  // of the job file
  std::string imageSha256{};
  std::string host{};
  std::string operatorName{};
  std::string started{};  // RFC 3339, UTC
};

// The serial number a part takes: the job's next one, from `first` on by
// `step`; numbers of failed parts are not given again.
struct SerialRequest {
  std::uint64_t first = 0;
  std::uint64_t step = 1;
};

struct PartStart {
  std::int64_t run = 0;
  std::string port{};     // as given
  std::string started{};  // RFC 3339, UTC
  std::optional<SerialRequest> serial{};
};

struct StartedPart {
  std::int64_t id = 0;
  std::optional<std::uint64_t> serial{};
};

// How a part ended: the facts of zevctl's record of it, field for field.
struct PartEnd {
  std::string portDevice{};  // as opened
  std::optional<std::string> portById{};
  std::string board{};  // the identity, escaped
  std::string epromType{};
  std::string result{};  // "ok" or zevctl's result name
  std::string detail{};
  std::optional<std::string> positionUnit{};
  std::optional<std::uint64_t> positionAt{};
  std::optional<std::uint64_t> positionTotal{};
  std::string imageChecksum{};  // of the image as programmed, the serial patched in
  std::string ended{};          // RFC 3339, UTC
  std::string record{};         // the JSON record as --log writes it
};

// One part as it stands in the database (a part whose run was cut off has
// no end and the result "in_progress").
struct PartRow {
  std::int64_t id = 0;
  std::int64_t run = 0;
  std::string job{};
  std::string jobSha256{};
  std::string imageSha256{};
  std::optional<std::uint64_t> serial{};
  std::string port{};
  std::string started{};
  std::optional<std::string> ended{};
  std::string operatorName{};
  std::string host{};
  PartEnd end{};
};

// The result of a part that was started and has no end (yet).
constexpr std::string_view kPartInProgress = "in_progress";

struct PartQuery {
  std::optional<std::string> job{};
  std::optional<std::uint64_t> serial{};
  std::optional<std::string> since{};  // RFC 3339, UTC: parts started then or later
  // Every part that is not "ok", those without an end included.
  bool failedOnly = false;
  std::optional<std::size_t> limit{};
  // Without it each row's `end.record` is left empty, a kilobyte a part
  // not read where only the counts are wanted.
  bool withRecord = true;
};

// One call at a time: the boards' threads of a run may share one store.
class RecordStore {
 public:
  virtual ~RecordStore() = default;

  virtual std::int64_t BeginRun(const RunStart& run) = 0;
  // `why`: "count", "operator", "signal", "failures", "store", ...
  virtual void EndRun(std::int64_t run, std::string_view ended, std::string_view why) = 0;

  // The part's row written, with its serial number when one is asked for,
  // in one transaction, before its board is sent anything.
  virtual StartedPart StartPart(const PartStart& part) = 0;
  virtual void EndPart(std::int64_t part, const PartEnd& end) = 0;

  // Newest first, each row handed to `part` as the database gives it, so
  // that a year of parts is never held at once. What `part` raises is raised
  // once the query has ended, the store ready for the next call; `part` must
  // not call the store.
  virtual void EachPart(const PartQuery& query,
                        const std::function<void(const PartRow&)>& part) = 0;
  // The same rows, all of them at once.
  std::vector<PartRow> Parts(const PartQuery& query);
};

enum class StoreAccess {
  kWrite,  // a station's: the database created or migrated when needed
  kRead,   // a report's: nothing created; a missing database is a StoreFailure
};

// "postgresql://..." or "postgres://..." is a PostgreSQL server; anything
// else is the path of an SQLite file, created with its folders when missing.
std::unique_ptr<RecordStore> OpenRecordStore(const std::string& where,
                                             StoreAccess access = StoreAccess::kWrite);

// $XDG_DATA_HOME/zevprog/records.sqlite, else ~/.local/share/zevprog/records.sqlite.
// Raises StoreFailure when neither folder is known.
std::string DefaultRecordStore();

}  // namespace zev::station
