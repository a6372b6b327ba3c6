// How one command ended on one board: the exit status, the result's name
// and detail, the one result line, and the facts the record keeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/result.h"
#include "formats/jedec_checks.h"
#include "platform/error_number.h"

namespace zev::ctl {

// The same for every command; with several boards the highest counts.
enum class ExitStatus : int {
  kOk = 0,
  kDeviceSaidNo = 1,  // not blank, verification mismatch, a block or the erase refused, final sum
  kUsage = 2,
  kFile = 3,        // missing, unreadable, malformed, a failed JEDEC check, a failed write
  kLink = 4,        // the port, no reply in time, a wrong echo, a line error, the line lost
  kWrongBoard = 5,  // the switch in a wrong position, a .MAC of the other model
};

struct Outcome {
  int status = 0;  // an ExitStatus, or 128 + a signal
  std::string result = "ok";
  std::string what{};     // what failed: "verification", "port", ...
  std::string detail{};   // "cell 1207 is 5, expected 7"
  std::string summary{};  // the result line on success
  // The record's facts, as far as the command got.
  std::string identity{};
  std::string checksum{};
  std::optional<std::string> fileName{};
  std::optional<std::string> fileSha256{};
  std::optional<std::size_t> imageSize{};
  std::optional<std::vector<JedecCheck>> jedecChecks{};

  bool Ok() const { return status == 0; }
};

// A failure of the command: its status, name, what and detail.
struct Refusal {
  ExitStatus status;
  std::string result{};
  std::string what{};
  std::string detail{};
};

// Thrown where zevctl itself refuses to go on: a file it cannot use, an
// image of the other model, a command the file does not suit.
struct Refused {
  Refusal refusal;
};

// What the engine's failure means for the command line.
Refusal FromEngine(const engine::Failure& failure);
// A failure of the outside world raised while a port was opened or used.
Refusal FromPort(const RuntimeFailure& failure);
// A failure of a file: reading, parsing, writing.
Refusal FromFile(const RuntimeFailure& failure);

// "COM2: verification: cell 1207 is 5, expected 7".
std::string FailureLine(const std::string& port, const Outcome& outcome);

}  // namespace zev::ctl
