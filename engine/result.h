// How an engine operation ends: its data, or one typed failure that says
// what went wrong and where.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/error_number.h"

namespace zev::engine {

enum class FailureKind {
  kInterrupted,           // the operator ended a wait
  kNoReply,               // a wait's deadline passed; command: the one unanswered, if any
  kWrongEcho,             // command: what was sent; received: what came instead
  kWrongSwitch,           // the board's switches are in a wrong position
  kUnknownEpromType,      // received: the type character; wrongSwitch: the board's word for
                          // a wrong switch or an empty socket
  kNotBlank,              // address: where the board found the EPROM programmed
  kChecksumRefused,       // block: whose checksum did not match; received: the board's
  kBlockFailed,           // block: the board reported programming it failed
  kDialogueProblem,       // received: a reply the dialogue has no place for
  kValueOutOfRange,       // cell, read: a MACH value of more than four bits
  kNotErased,             // every erase attempt failed
  kVerificationMismatch,  // cell, expected, read
  kFinalChecksumDiffers,  // received: the board's sum
  kImageTooLarge,         // cell: the first byte past the EPROM's end that is not erased
  kWrongEpromType,        // received: the type character of an EPROM other than the one asked for
  kLineError,             // error, detail: as the platform raised it
};

// Where in the dialogue the failure happened.
enum class Step {
  kCommand,       // awaiting the answer to a command
  kReply,         // awaiting a reply: a type, a verdict, a result
  kData,          // awaiting data or values
  kChecksum,      // awaiting the board's checksum
  kEraseWait,     // MACH programming: the board erases
  kSwitchWait,    // MACH programming: the operator sets the switch
  kGoAhead,       // MACH programming: the board's go-ahead
  kVerification,  // MACH programming: between two values read back
};

// One value of a device that is not the image's.
struct Difference {
  std::size_t address = 0;  // the byte's or the cell's, from 0
  unsigned expected = 0;
  unsigned read = 0;
  bool operator==(const Difference&) const = default;
};

struct Failure {
  FailureKind kind = FailureKind::kDialogueProblem;
  Step step = Step::kCommand;
  char command = 0;
  std::string received{};
  std::string address{};
  int block = 0;         // from 1
  std::size_t cell = 0;  // from 0
  unsigned expected = 0;
  unsigned read = 0;
  bool endsProgram = false;  // interrupted at a wait whose key ends the program
  bool wrongSwitch = false;  // an unknown type that says the switches or the socket are wrong
  ErrorNumber error = ErrorNumber::kDeviceIoError;
  std::string detail{};
  std::string reason{};   // a line error: the system's words, without the port's name
  bool lineLost = false;  // a line error: the far end has gone
  // A verification's mismatch: every difference in address order, the
  // first of them in cell, expected and read.
  std::vector<Difference> differences{};
};

// A verification's mismatch at `step`: its differences, not empty, in
// address order.
inline Failure VerificationMismatch(Step step, std::vector<Difference> differences) {
  const Difference first = differences.front();
  return {.kind = FailureKind::kVerificationMismatch,
          .step = step,
          .cell = first.address,
          .expected = first.expected,
          .read = first.read,
          .differences = std::move(differences)};
}

struct Done {};

template <typename T>
class Result {
 public:
  Result(T value) : outcome_(std::move(value)) {}            // NOLINT: a result reads as its value
  Result(Failure failure) : outcome_(std::move(failure)) {}  // NOLINT

  bool Ok() const { return std::holds_alternative<T>(outcome_); }
  const T& Value() const { return std::get<T>(outcome_); }
  const Failure& Error() const { return std::get<Failure>(outcome_); }

 private:
  std::variant<T, Failure> outcome_;
};

}  // namespace zev::engine
