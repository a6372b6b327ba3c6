#include "zevctl/records_commands.h"

#include <cstdio>

#include "platform/error_number.h"
#include "platform/standard_streams.h"
#include "station/part_stats.h"
#include "zevctl/outcome.h"
#include "zevctl/part_report.h"

namespace zev::ctl {

namespace {

// The parts read one at a time: neither report holds them all.
void Report(const RecordsRequest& request, station::RecordStore& store) {
  if (request.report == RecordsReport::kStats) {
    station::PartQuery query = request.query;
    query.withRecord = false;
    station::PartStats stats;
    store.EachPart(query, [&stats](const station::PartRow& part) { stats.Add(part); });
    WriteStandardOutput(StatsText(stats));
    return;
  }
  // A job asked for is the same on every line.
  HistoryPrinter printer(request.format, !request.query.job,
                         [](std::string_view text) { WriteStandardOutput(text); });
  store.EachPart(request.query, [&printer](const station::PartRow& part) { printer.Add(part); });
  printer.Finish();
}

}  // namespace

int RunRecords(const RecordsRequest& request) {
  constexpr int kFailed = static_cast<int>(ExitStatus::kFile);
  try {
    const std::string database = request.database.value_or(station::DefaultRecordStore());
    Report(request, *station::OpenRecordStore(database, station::StoreAccess::kRead));
  } catch (const station::StoreFailure& failure) {
    // It names the database as given, a password left out.
    std::fprintf(stderr, "%s\n", failure.what());
    return kFailed;
  } catch (const RuntimeFailure& failure) {
    // Standard output closed or full: the query ended, its connection with it.
    std::fprintf(stderr, "zevctl: %s\n", failure.Detail().c_str());
    return kFailed;
  }
  return 0;
}

}  // namespace zev::ctl
