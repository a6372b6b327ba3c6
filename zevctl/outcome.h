// How one command ended on one board: the exit status, the result's name
// and detail, the one result line, and the facts the record keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"
#include "formats/jedec_checks.h"
#include "platform/error_number.h"
#include "platform/time.h"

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

// How far an operation had got when it failed: the block in flight (from
// 1), the MACH cell awaited or the EPROM byte at fault (from 0), of a total.
struct Position {
  std::string unit{};  // "block", "cell", "byte"
  std::size_t at = 0;
  std::size_t total = 0;
  bool operator==(const Position&) const = default;
};

struct Outcome {
  int status = 0;  // an ExitStatus, or 128 + a signal
  std::string result = "ok";
  std::string what{};     // what failed: "verification", "port", ...; empty when the detail says it
  std::string detail{};   // "cell 1207 is 5, expected 7"
  std::string summary{};  // the result line on success
  std::vector<std::string> warnings{};  // for standard error, before the result
  // The record's facts, as far as the command got.
  std::string portDevice{};  // the port as opened
  std::optional<std::string> portById{};
  std::string identity{};  // as the board sent it
  std::string epromType{};
  std::string checksum{};
  std::optional<std::string> fileName{};  // absolute, or "-"
  std::optional<std::string> fileSha256{};
  std::optional<std::size_t> fileSize{};    // the file's bytes
  std::optional<std::size_t> imageSize{};   // the image's data bytes (the MACH's cells)
  std::optional<std::string> outputName{};  // convert: the .MAC written
  std::optional<std::string> outputSha256{};
  std::optional<std::vector<JedecCheck>> jedecChecks{};
  std::optional<Position> position{};  // of a failure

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

// What the engine's failure means for the command line; `waitLimit` is the
// longest wait for a reply, as a silent board is reported.
Refusal FromEngine(const engine::Failure& failure, Micros waitLimit);
// A port that would not open.
Refusal FromPort(const RuntimeFailure& failure);
// A failure of a file: reading, parsing, writing.
Refusal FromFile(const RuntimeFailure& failure);
// Anything else that ended a board's run: a fault of zevctl itself.
Refusal FromUnexpected(const std::string& text);
// A stop signal (SIGINT, SIGTERM) ended the run.
Refusal FromSignal(int status);

// The bytes of the board as a terminal and a log may show them: printable
// ASCII as it is, every other byte as \xNN.
std::string Escaped(std::string_view bytes);

// "verification: cell 1207 is 5, expected 7"; the detail alone without a what.
std::string FailureText(const std::string& what, const std::string& detail);
// "COM2: verification: cell 1207 is 5, expected 7".
std::string FailureLine(const std::string& port, const Outcome& outcome);

}  // namespace zev::ctl
