/*
 * Builds the one-line JSON record of an operation from its context and its outcome. Keys come out
 * in the order they are assigned here, and each is written in every record, with null for an
 * absent port, check list or position, so a reader finds the same set each time. RecordLine keeps
 * no state and adds no newline; Report in run.cpp appends its own.
 */
#include "zevctl/record.h"

#include <nlohmann/json.hpp>

#include "zevctl/command_line.h"
#include "zevctl/json_value.h"

namespace zev::ctl {

std::string RecordLine(const RecordContext& context, const Outcome& outcome) {
  using json = nlohmann::ordered_json;
  json record;
  record["record_version"] = kRecordVersion;
  record["time"] = context.time;
  record["version"] = kVersion;
  record["host"] = OrNull(context.host);
  record["operator"] = OrNull(context.operatorName);
  record["port"] = OrNull(context.port);
  // Without a port the device is null too, whatever the outcome holds.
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
    // Made an array at once, since a default json is null: an empty check list gives [], distinct
    // from the null of no list.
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
  record["job"] = OrNull(context.job);
  record["serial"] = OrNull(context.serial);
  // The indent of -1 keeps the object on one line. Invalid UTF-8 is replaced with U+FFFD, where
  // the default handler would throw and the record would be lost.
  return record.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace zev::ctl
