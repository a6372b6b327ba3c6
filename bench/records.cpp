#include "bench/records.h"

#include <chrono>
#include <exception>
#include <functional>
#include <vector>

#include "bench/report.h"
#include "station/record_store.h"
#include "tests/support/postgres_server.h"
#include "tests/support/scratch_dir.h"

namespace zev::bench {
namespace {

constexpr int kParts = 200;
constexpr int kRuns = 3;

// A station's work on the records for each of kParts parts, on a new
// database each run; the median of the runs.
RecordsCost CostPerPart(const std::function<std::string()>& fresh) {
  RecordsCost cost{.failure = {}, .parts = kParts, .runs = kRuns};
  try {
    std::vector<double> perPart;
    for (int run = 0; run < kRuns; ++run) {
      auto store = station::OpenRecordStore(fresh());
      const auto id = store->BeginRun({.job = "bench",
                                       .jobFile = "/srv/jobs/bench.toml",
                                       .jobSha256 = std::string(64, 'a'),
                                       .imageSha256 = std::string(64, 'b'),
                                       .host = "bench",
                                       .operatorName = "bench",
                                       .started = "2026-12-26T08:00:00Z"});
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
        store->EndPart(part.id, end);
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      perPart.push_back(took.count() / kParts);
    }
    cost.secondsPerPart = Median(perPart);
  } catch (const std::exception& failure) {
    cost.failure = failure.what();
  }
  return cost;
}

}  // namespace

RecordsCost SqliteCostPerPart() {
  const test::ScratchDir dir("zevbench_records");
  int count = 0;
  return CostPerPart(
      [&] { return (dir.Path() / ("records" + std::to_string(++count) + ".sqlite")).string(); });
}

RecordsCost PostgresCostPerPart() {
  try {
    test::PostgresServer server(test::PostgresServer::Commits::kSynced);
    return CostPerPart([&] { return server.NewDatabase(); });
  } catch (const std::exception& failure) {
    return {.failure = failure.what()};
  }
}

}  // namespace zev::bench
