#include "station/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <functional>
#include <utility>

#include "station/sql_record_store.h"

namespace zev::station {
namespace {

constexpr std::string_view kMask = "***";

constexpr SqlDialect kPostgres{
    .idColumn = "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY",
    .timeColumn = "TEXT COLLATE \"C\"",
    .beginWrite = "BEGIN",
    // Stations that open an empty database at the same time create its
    // tables one after the other; the lock ends with the transaction.
    .schemaLock = "SELECT pg_advisory_xact_lock(8819325615601870706)",
    .rowLock = " FOR UPDATE",
    .tableNamed = "SELECT relname FROM pg_catalog.pg_class WHERE oid = to_regclass($1)",
};

struct Span {
  std::size_t from;
  std::size_t size;
};

// Where the URL holds passwords: after the user's name (up to the last '@'
// before the query, so that one holding a raw '@' or '/' is hidden whole),
// and the values of "password=" and "sslpassword=".
std::vector<Span> PasswordSpans(std::string_view url) {
  std::vector<Span> spans;
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return spans;
  const std::size_t authority = scheme + 3;
  const std::size_t query = url.find('?', authority);
  const std::size_t at = url.substr(0, query).rfind('@');
  const std::size_t colon = url.find(':', authority);
  if (at != std::string_view::npos && at > authority && colon < at) {
    spans.push_back({colon + 1, at - colon - 1});
  }
  for (std::size_t key = url.find("password=", query); key != std::string_view::npos;
       key = url.find("password=", key + 1)) {
    const std::size_t from = key + std::string_view("password=").size();
    spans.push_back({from, std::min(url.find('&', from), url.size()) - from});
  }
  return spans;
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16).ptr ==
            text.data() + i + 3) {
      decoded += static_cast<char>(byte);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// libpq's words on one line, any password of the URL masked: a message
// that quotes a piece of a malformed URL must not show it either.
std::string Told(std::string_view message, std::string_view url) {
  std::string line;
  for (std::size_t from = 0; from < message.size();) {
    const std::size_t end = std::min(message.find('\n', from), message.size());
    std::string_view part = message.substr(from, end - from);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) line += (line.empty() ? "" : "; ") + std::string(part);
    from = end + 1;
  }
  for (const Span& span : PasswordSpans(url)) {
    const std::string written(url.substr(span.from, span.size));
    for (const std::string& password : {written, PercentDecoded(written)}) {
      if (password.empty()) continue;
      for (std::size_t at = line.find(password); at != std::string::npos;
           at = line.find(password, at + kMask.size())) {
        line.replace(at, password.size(), kMask);
      }
    }
  }
  return line;
}

struct ClearResult {
  void operator()(PGresult* result) const { PQclear(result); }
};
struct FinishConnection {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};

class PostgresDatabase final : public SqlDatabase {
 public:
  PostgresDatabase(std::string url, StoreAccess access)
      : url_(std::move(url)), name_(MaskedUrl(url_)) {
    const std::string timeout = std::to_string(kPostgresConnectSeconds);
    // Ours first: the URL's own settings come later and win. A server that
    // goes silent once connected is given up after ten seconds.
    const char* const keywords[] = {"connect_timeout",
                                    "keepalives_idle",
                                    "keepalives_interval",
                                    "keepalives_count",
                                    "tcp_user_timeout",
                                    "fallback_application_name",
                                    "dbname",
                                    nullptr};
    const char* const values[] = {timeout.c_str(), "5",      "2",          "3",
                                  "10000",         "zevctl", url_.c_str(), nullptr};
    connection_.reset(PQconnectdbParams(keywords, values, 1));
    if (!connection_) Fail("out of memory");
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
      Fail(Told(PQerrorMessage(connection_.get()), url_));
    }
    // The server's notices ("already exists, skipping") are no news for a user.
    PQsetNoticeProcessor(
        connection_.get(), [](void*, const char*) {}, nullptr);
    // A station stopped within its transaction must not hold the others
    // for ever, nor must they wait for it without end.
    Run("SET lock_timeout = '10s'", {});
    Run("SET idle_in_transaction_session_timeout = '60s'", {});
    if (access == StoreAccess::kRead) Run("SET default_transaction_read_only = on", {});
  }

  const SqlDialect& Dialect() const override { return kPostgres; }
  const std::string& Name() const override { return name_; }

  void Each(std::string_view sql, const std::vector<SqlValue>& values,
            const std::function<void(const SqlRow&)>& row) override {
    std::vector<std::string> texts(values.size());
    std::vector<const char*> pointers(values.size(), nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (const auto* number = std::get_if<std::int64_t>(&values[i])) {
        texts[i] = std::to_string(*number);
      } else if (const auto* text = std::get_if<std::string>(&values[i])) {
        texts[i] = *text;
      } else {
        continue;
      }
      pointers[i] = texts[i].c_str();
    }
    PGconn* connection = connection_.get();
    if (PQsendQueryParams(connection, std::string(sql).c_str(), static_cast<int>(values.size()),
                          nullptr, pointers.data(), nullptr, nullptr, 0) == 0) {
      Fail(Told(PQerrorMessage(connection), url_));
    }
    // A result a row: otherwise libpq gathers the whole answer before the first.
    const bool singleRows = PQsetSingleRowMode(connection) != 0;
    std::string failure = singleRows ? "" : "refused to give the rows one at a time";
    std::exception_ptr raised;
    SqlRow columns;
    // Every result to the last, whatever came of one: until then the
    // connection takes no other statement.
    while (const std::unique_ptr<PGresult, ClearResult> result{PQgetResult(connection)}) {
      const ExecStatusType status = PQresultStatus(result.get());
      if (status == PGRES_SINGLE_TUPLE) {
        if (raised || !failure.empty()) continue;
        columns.clear();
        for (int column = 0; column < PQnfields(result.get()); ++column) {
          if (PQgetisnull(result.get(), 0, column) != 0) {
            columns.emplace_back();
          } else {
            columns.emplace_back(
                std::string(PQgetvalue(result.get(), 0, column),
                            static_cast<std::size_t>(PQgetlength(result.get(), 0, column))));
          }
        }
        try {
          row(columns);
        } catch (...) {
          raised = std::current_exception();
        }
      } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.empty()) {
        const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
        failure = Told(primary ? primary : PQerrorMessage(connection), url_);
      }
    }
    if (raised) std::rethrow_exception(raised);
    if (!failure.empty()) Fail(failure);
  }

 private:
  std::string url_;
  std::string name_;
  std::unique_ptr<PGconn, FinishConnection> connection_;
};

}  // namespace

std::string MaskedUrl(std::string_view url) {
  std::string masked(url);
  const std::vector<Span> spans = PasswordSpans(url);
  // From the end, so that each span still lies where it was found.
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    masked.replace(span->from, span->size, kMask);
  }
  return masked;
}

std::unique_ptr<RecordStore> OpenPostgresStore(const std::string& url, StoreAccess access) {
  return MakeSqlRecordStore(std::make_unique<PostgresDatabase>(url, access), access);
}

}  // namespace zev::station
