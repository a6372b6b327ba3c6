#include "zevctl/record.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "zevctl/command_line.h"

namespace zev::ctl {

namespace {

// Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  month = shifted < 10 ? shifted + 3 : shifted - 9;
  year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

template <typename T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json OrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

}  // namespace

std::string Rfc3339(long long secondsSinceEpoch) {
  const long long days =
      (secondsSinceEpoch >= 0 ? secondsSinceEpoch : secondsSinceEpoch - 86399) / 86400;
  const long long secondOfDay = secondsSinceEpoch - days * 86400;
  long long year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, year, month, day);
  const auto second = static_cast<int>(secondOfDay);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02dZ", year, month, day,
                second / 3600, second / 60 % 60, second % 60);
  return text;
}

std::string RecordLine(const RecordContext& context, const Outcome& outcome) {
  using json = nlohmann::ordered_json;
  json record;
  record["record_version"] = kRecordVersion;
  record["time"] = context.time;
  record["version"] = kVersion;
  record["host"] = OrNull(context.host);
  record["operator"] = OrNull(context.operatorName);
  record["port"] = OrNull(context.port);
  record["port_device"] = context.port ? OrNull(outcome.portDevice) : json(nullptr);
  record["port_by_id"] = OrNull(outcome.portById);
  // The board's bytes escaped: whatever it sent, the line stays valid JSON.
  record["board"] = OrNull(Escaped(outcome.identity));
  record["command"] = context.command;
  record["eprom_type"] = OrNull(outcome.epromType);
  record["file"] = OrNull(outcome.fileName);
  record["file_size"] = OrNull(outcome.fileSize);
  record["sha256"] = OrNull(outcome.fileSha256);
  record["image_size"] = OrNull(outcome.imageSize);
  record["output"] = OrNull(outcome.outputName);
  record["output_sha256"] = OrNull(outcome.outputSha256);
  record["checksum"] = OrNull(Escaped(outcome.checksum));
  if (outcome.jedecChecks) {
    json checks = json::array();
    for (const JedecCheck& check : *outcome.jedecChecks) {
      checks.push_back({{"check", std::string(check.Name())},
                        {"passed", check.passed},
                        {"file_says", Escaped(check.fileSays)},
                        {"computed", Escaped(check.computed)}});
    }
    record["jedec_checks"] = checks;
  } else {
    record["jedec_checks"] = nullptr;
  }
  record["result"] = outcome.result;
  record["detail"] = outcome.detail;  // the board's bytes in it are escaped already
  if (outcome.position) {
    record["position"] = {{"unit", outcome.position->unit},
                          {"at", outcome.position->at},
                          {"total", outcome.position->total}};
  } else {
    record["position"] = nullptr;
  }
  record["duration_s"] = context.seconds;
  return record.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace zev::ctl
