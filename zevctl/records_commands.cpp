#include "zevctl/records_commands.h"

#include <cstdio>

#include "platform/error_number.h"
#include "platform/standard_streams.h"
#include "station/part_stats.h"
#include "zevctl/outcome.h"
#include "zevctl/part_report.h"

namespace zev::ctl {

namespace {

std::string Report(const RecordsRequest& request, const std::vector<station::PartRow>& parts) {
  if (request.report == RecordsReport::kStats) return StatsText(station::CountParts(parts));
  switch (request.format) {
    case HistoryFormat::kText:
      return HistoryText(parts);
    case HistoryFormat::kJson:
      return HistoryJson(parts);
    case HistoryFormat::kCsv:
      return HistoryCsv(parts);
  }
  return {};
}

}  // namespace

int RunRecords(const RecordsRequest& request) {
  constexpr int kFailed = static_cast<int>(ExitStatus::kFile);
  std::vector<station::PartRow> parts;
  try {
    const std::string database = request.database.value_or(station::DefaultRecordStore());
    parts = station::OpenRecordStore(database, station::StoreAccess::kRead)->Parts(request.query);
  } catch (const station::StoreFailure& failure) {
    // It names the database as given, a password left out.
    std::fprintf(stderr, "%s\n", failure.what());
    return kFailed;
  }
  try {
    WriteStandardOutput(Report(request, parts));
  } catch (const RuntimeFailure& failure) {
    std::fprintf(stderr, "zevctl: %s\n", failure.Detail().c_str());
    return kFailed;
  }
  return 0;
}

}  // namespace zev::ctl
