// A PostgreSQL server of the tests' own: Debian's initdb and pg_ctl in a
// scratch folder, on a free loopback port with its socket in the scratch
// tree, run as the postgres account when the tests run as root (the server
// refuses root). Stopped at once and removed when its owner goes away.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zev::test {

// No server is installed, or no account to run it as.
class PostgresMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PostgresServer {
 public:
  enum class Commits {
    kUnsynced,  // a test's: nothing waits for the disk
    kSynced,    // a benchmark's: each commit on the disk, as on a line's server
  };

  // Raises PostgresMissing, or std::runtime_error with the server's words
  // when it does not start.
  explicit PostgresServer(Commits commits = Commits::kUnsynced);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  int Port() const { return port_; }
  // The URL of a new, empty database.
  std::string NewDatabase();

  // The rows of `sql` on the database at `url`, each NULL as "". Raises
  // std::runtime_error.
  static std::vector<std::vector<std::string>> Query(const std::string& url,
                                                     const std::string& sql);

 private:
  void Stop() noexcept;

  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
  int port_ = 0;
  int databases_ = 0;
  int owner_ = 0;  // the process that started it: a forked child leaves it alone
};

// The tests' one server, started at the first call and stopped when the
// program ends; none when it cannot start, and `why` then says why.
PostgresServer* SharedPostgresServer(std::string& why);

// After SharedPostgresServer gave none: whether the test that needs it is
// skipped, which it is only when no server is installed and the variable
// CI is unset. A server that is there and does not start fails the test,
// and so does a missing one under CI.
bool SkipWithoutPostgres();

}  // namespace zev::test
