#include "tests/support/postgres_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/loopback.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_process.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kPatience{120};
constexpr const char* kUser = "zev";

// The newest installed server's programs.
fs::path ServerPrograms() {
  std::optional<std::pair<int, fs::path>> newest;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const fs::path bin = entry.path() / "bin";
    const int version = std::atoi(entry.path().filename().c_str());
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") &&
        (!newest || version > newest->first)) {
      newest = {version, bin};
    }
  }
  if (!newest) throw PostgresMissing("no PostgreSQL server under /usr/lib/postgresql/*/bin");
  return newest->second;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

struct PostgresServer::Scratch {
  ScratchDir dir{"zev_pg"};
  fs::path programs;
  std::vector<std::string> asServer;  // what runs a program as the server's account
  int watchdogPipe = -1;              // our end of the watchdog's pipe

  fs::path Data() const { return dir.Path() / "data"; }
  fs::path Output() const { return dir.Path() / "setup.log"; }

  ~Scratch() {
    if (watchdogPipe >= 0) ::close(watchdogPipe);
  }

  // The words that run a server program as the server's account.
  std::vector<std::string> AsServer(std::vector<std::string> words) const {
    words[0] = (programs / words[0]).string();
    words.insert(words.begin(), asServer.begin(), asServer.end());
    return words;
  }

  // A killed test (a time-out, SIGKILL) runs no destructor, and its server,
  // which pg_ctl detached, would live on with the scratch folder. A shell in
  // a session of its own waits for the end of our pipe, which comes however
  // we end, then stops the server and removes the folder; after an orderly
  // stop it finds nothing to do.
  void Guard() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    std::vector<std::string> words = {
        "setsid",
        "-f",
        "sh",
        "-c",
        "cat <&3 >/dev/null; dir=$1; shift; \"$@\" >/dev/null 2>&1; rm -rf -- \"$dir\"",
        "zev-postgres-watchdog",
        dir.Path().string()};
    for (const std::string& word :
         AsServer({"pg_ctl", "-D", Data().string(), "-m", "immediate", "-w", "stop"})) {
      words.push_back(word);
    }
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 3);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    watchdogPipe = ends[1];
    // setsid -f leaves at once, its child detached.
    if (error != 0 || ::waitpid(pid, nullptr, 0) != pid) {
      throw std::runtime_error("cannot start the server's watchdog");
    }
  }

  void Run(std::vector<std::string> words) const {
    words = AsServer(std::move(words));
    const int status =
        TestProcess::Spawn(words, dir.Path().string(), Output().string()).Wait(kPatience);
    if (status != 0) {
      throw std::runtime_error(fs::path(words[asServer.size()]).filename().string() + " failed: " +
                               Contents(Output()) + Contents(dir.Path() / "server.log"));
    }
  }
};

PostgresServer::PostgresServer(Commits commits)
    : scratch_(std::make_unique<Scratch>()), owner_(::getpid()) {
  scratch_->programs = ServerPrograms();
  if (::geteuid() == 0) {
    const passwd* account = ::getpwnam("postgres");
    if (account == nullptr) throw PostgresMissing("no postgres account to run the server as");
    if (::chown(scratch_->dir.Path().c_str(), account->pw_uid, account->pw_gid) != 0) {
      throw std::runtime_error("cannot give the scratch folder to postgres");
    }
    scratch_->asServer = {"runuser", "-u", "postgres", "--"};
  }
  scratch_->Guard();
  scratch_->Run({"initdb", "-D", scratch_->Data().string(), "-U", kUser, "-A", "trust", "-E",
                 "UTF8", "--locale=C", "--no-sync", "--no-instructions"});
  // Another program may take the port between our look and the server's
  // start: a few tries.
  for (int attempt = 1;; ++attempt) {
    port_ = FreeLoopbackPort();
    try {
      scratch_->Run({"pg_ctl", "-D", scratch_->Data().string(), "-l",
                     (scratch_->dir.Path() / "server.log").string(), "-w", "-t", "60", "-o",
                     "-p " + std::to_string(port_) + " -k '" + scratch_->dir.Path().string() +
                         "' -c listen_addresses=127.0.0.1" +
                         (commits == Commits::kUnsynced ? " -c fsync=off" : ""),
                     "start"});
      return;
    } catch (const std::runtime_error&) {
      // A server that started too slowly for pg_ctl must not outlive us.
      Stop();
      if (attempt == 3) throw;
    }
  }
}

PostgresServer::~PostgresServer() {
  if (::getpid() != owner_) {
    (void)scratch_.release();  // a forked child's copy: the parent's to stop
    return;
  }
  Stop();
}

void PostgresServer::Stop() noexcept {
  try {
    scratch_->Run({"pg_ctl", "-D", scratch_->Data().string(), "-m", "immediate", "-w", "stop"});
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): none was running
  }
}

std::string PostgresServer::NewDatabase() {
  const std::string name = "records" + std::to_string(++databases_);
  const std::string server =
      "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/";
  Query(server + "postgres", "CREATE DATABASE " + name);
  return server + name;
}

std::vector<std::vector<std::string>> PostgresServer::Query(const std::string& url,
                                                            const std::string& sql) {
  const std::unique_ptr<PGconn, void (*)(PGconn*)> connection(PQconnectdb(url.c_str()), PQfinish);
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    throw std::runtime_error(url + ": " + PQerrorMessage(connection.get()));
  }
  const std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(connection.get(), sql.c_str()),
                                                              PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error(sql + ": " + PQerrorMessage(connection.get()));
  }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < PQnfields(result.get()); ++c)
      row.emplace_back(PQgetvalue(result.get(), r, c));
  }
  return rows;
}

namespace {

// The tests' one server, or why there is none.
struct Shared {
  std::unique_ptr<PostgresServer> server;
  std::string why;
  bool missing = false;
};

const Shared& TheServer() {
  static const Shared shared = [] {
    Shared started;
    try {
      started.server = std::make_unique<PostgresServer>();
    } catch (const PostgresMissing& none) {
      started.missing = true;
      started.why = none.what();
    } catch (const std::exception& error) {
      started.why = error.what();
    }
    return started;
  }();
  return shared;
}

}  // namespace

PostgresServer* SharedPostgresServer(std::string& why) {
  why = TheServer().why;
  return TheServer().server.get();
}

bool SkipWithoutPostgres() { return TheServer().missing && std::getenv("CI") == nullptr; }

}  // namespace zev::test
