// The record of one operation on one board, as --json prints it and --log
// appends it: one JSON object on one line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/utc_time.h"  // the records' times: Rfc3339
#include "platform/time.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

// Raised when a field is added, renamed or changes its meaning.
constexpr int kRecordVersion = 2;

struct RecordContext {
  std::string time{};                 // RFC 3339, UTC, when the operation started
  std::optional<std::string> port{};  // none for the commands without a board
  std::string command{};              // "program mach"
  double seconds = 0;                 // how long it took
  std::string host{};
  std::string operatorName{};
  std::optional<std::string> job{};       // job run: the job's name
  std::optional<std::uint64_t> serial{};  // job run: the part's serial number
};

std::string RecordLine(const RecordContext& context, const Outcome& outcome);

}  // namespace zev::ctl
