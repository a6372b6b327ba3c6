/*
 * Measures the record store in two ways. CostPerPart times StartPart and EndPart pairs against a
 * new database per run and keeps the median, with the callers supplying only the database names.
 * SqliteReportMemory fills one store, closes it, then runs zevctl over the file and takes the peak
 * memory of each child. An exception inside the measured work becomes the text of the result's
 * failure field, so a figure counts only while that field is empty.
 */
#include "bench/records.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bench/report.h"
#include "station/record_store.h"
#include "tests/support/postgres_server.h"
#include "tests/support/scratch_dir.h"

namespace zev::bench {
namespace {

constexpr int kParts = 200;
constexpr int kRuns = 3;
// Linux gives ru_maxrss in units of 1024 bytes.
constexpr double kKib = 1024;

station::RunStart BenchRun() {
  return {.job = "bench",
          .jobFile = "/srv/jobs/bench.toml",
          .jobSha256 = std::string(64, 'a'),
          .imageSha256 = std::string(64, 'b'),
          .host = "bench",
          .operatorName = "bench",
          .started = "2026-12-26T08:00:00Z"};
}

// A station's work on the records for each of kParts parts, on a new
// database each run; the median of the runs.
RecordsCost CostPerPart(const std::function<std::string()>& fresh) {
  // Parts and runs are set before any work, so a failed result still carries them, with
  // secondsPerPart left at 0.
  RecordsCost cost{.failure = {}, .parts = kParts, .runs = kRuns};
  try {
    std::vector<double> perPart;
    for (int run = 0; run < kRuns; ++run) {
      // Opening the store and beginning the run stay ahead of the clock; only the work on parts is
      // timed.
      auto store = station::OpenRecordStore(fresh());
      const auto id = store->BeginRun(BenchRun());
      // Built once outside the timed loop, so making the 600-character record adds nothing to the
      // figure.
      station::PartEnd end{.portDevice = "/dev/ttyUSB0",
                           .board = "EPR2 V1.31",
                           .epromType = "27C256",
                           .result = "ok",
                           .imageChecksum = "9F2C",
                           .ended = "2026-12-26T08:00:41Z",
                           .record = std::string(600, 'r')};
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kParts; ++i) {
        const auto part = store->StartPart({.run = id,
                                            .port = "/dev/ttyUSB0",
                                            .started = "2026-12-26T08:00:00Z",
                                            .serial = station::SerialRequest{1000, 1}});
        // Needs the id StartPart has just returned, so the parts go strictly one after the other.
        store->EndPart(part.id, end);
      }
      // Read while the store is still open: its closing at the end of the iteration is not
      // counted.
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      // A run of 0.5 s over 200 parts gives 0.0025 s per part.
      perPart.push_back(took.count() / kParts);
    }
    cost.secondsPerPart = Median(perPart);
  } catch (const std::exception& failure) {
    // One failing run discards the runs before it too, as the median is taken only after the last.
    cost.failure = failure.what();
  }
  return cost;
}

// zevctl with `args`, its output thrown away: its peak resident size, in
// bytes, from the kernel's account of the child once it ended.
double PeakOfZevctl(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = ZEVCTL_PATH;
  argv.push_back(program.data());
  // posix_spawn wants pointers to mutable characters, hence the copy. argv points into these
  // strings, so the vector must not change until the spawn is done.
  std::vector<std::string> words = args;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The redirections take place in the child alone; this process keeps its own output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno.
  if (error != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and reports the usage of that child alone, where getrusage would give
  // the largest of all children waited for. The status is examined only once the wait has
  // succeeded.
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("zevctl " + args.front() + " failed");
  }
  return static_cast<double>(usage.ru_maxrss) * kKib;
}

}  // namespace

ReportMemory SqliteReportMemory(int parts) {
  ReportMemory memory{.parts = parts};
  try {
    // Must outlive both zevctl runs, which read the database inside it.
    const test::ScratchDir dir("zevbench_reports");
    const std::string where = (dir.Path() / "records.sqlite").string();
    {
      // The inner block destroys the store before zevctl opens the same file.
      auto store = station::OpenRecordStore(where);
      const auto run = store->BeginRun(BenchRun());
      // The result is left out here and set for each part below. The added quotes make the record
      // a valid JSON string.
      station::PartEnd end{.portDevice = "/dev/ttyUSB0",
                           .board = "EPR2 V1.31",
                           .epromType = "27C256",
                           .imageChecksum = "9F2C",
                           .ended = "2026-12-26T08:00:41Z",
                           .record = "\"" + std::string(1000, 'r') + "\""};
      for (int i = 0; i < parts; ++i) {
        const auto part = store->StartPart({.run = run,
                                            .port = "/dev/ttyUSB" + std::to_string(i % 4),
                                            .started = "2026-12-26T08:00:00Z",
                                            .serial = station::SerialRequest{1000, 1}});
        // Parts 9, 19, 29 and so on fail: 100 of 1000.
        end.result = i % 10 == 9 ? "verify_failed" : "ok";
        store->EndPart(part.id, end);
      }
    }
    // Each report runs in its own process, so neither peak can hide the other.
    memory.statsBytes = PeakOfZevctl({"stats", "--db", where});
    memory.historyBytes = PeakOfZevctl({"history", "--json", "--db", where});
  } catch (const std::exception& failure) {
    memory.failure = failure.what();
  }
  return memory;
}

RecordsCost SqliteCostPerPart() {
  const test::ScratchDir dir("zevbench_records");
  int count = 0;
  // The counter gives every run its own file, records1.sqlite first; the directory lasts until the
  // last run has returned.
  return CostPerPart(
      [&] { return (dir.Path() / ("records" + std::to_string(++count) + ".sqlite")).string(); });
}

RecordsCost PostgresCostPerPart() {
  try {
    test::PostgresServer server(test::PostgresServer::Commits::kSynced);
    return CostPerPart([&] { return server.NewDatabase(); });
  } catch (const std::exception& failure) {
    // Reached when the server does not start; CostPerPart catches its own failures. Parts and runs
    // stay 0 here.
    return {.failure = failure.what()};
  }
}

}  // namespace zev::bench
