/*
 * Translates failures of the engine, a port, a file, a stop signal or zevctl itself into a
 * Refusal: an exit status, a fixed result name, what failed and a readable detail. The From
 * functions keep no state and do not throw the Refusal, they return it. Bytes received from the
 * board go through Escaped before they are put into a detail, so control characters cannot disturb
 * a terminal or a log. FailureText and FailureLine then join such parts into the one line a user
 * sees.
 */
#include "zevctl/outcome.h"

#include <cstdio>

#include "device/eprom_types.h"
#include "device/hex_text.h"
#include "platform/stop_signals.h"

namespace zev::ctl {

namespace {

using engine::FailureKind;
using engine::Step;

// Gives the noun phrase that FromEngine puts after "awaiting". Each case returns, so the last line
// serves only a step that the switch does not list.
std::string Awaiting(Step step) {
  switch (step) {
    case Step::kCommand:
      return "the answer to a command";
    case Step::kReply:
      return "a reply";
    case Step::kData:
      return "data";
    case Step::kChecksum:
      return "a checksum";
    case Step::kEraseWait:
      return "the end of the erase";
    case Step::kSwitchWait:
      return "the switch to be set";
    case Step::kGoAhead:
      return "the go-ahead";
    case Step::kVerification:
      return "the read-back";
  }
  return "the board";
}

// "5 s", "2.5 s": the wait limit as it was given.
std::string SecondsText(Micros limit) {
  char text[32];
  // The cast comes before the division, so the fraction survives: two and a half seconds' worth of
  // microseconds gives 2.5, where integer division would give 2. %g drops trailing zeros, hence "5
  // s" and not "5.000000 s".
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(limit) / kMicrosPerSecond);
  return text;
}

constexpr const char* kCableHint = "is the board powered and its cable connected?";

}  // namespace

std::string Escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xFF would be -1; the cast makes it 255, so that
    // HexText gets the byte's true value. The range test lets 0x20 to 0x7E through, so 0x7F is
    // escaped too: the bytes 0x41 0x07 become A\x07.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      text += c;
    } else {
      text += "\\x" + HexText(code, 2);
    }
  }
  return text;
}

// Picks the Refusal by the failure's kind; which other fields of the failure are read depends on
// that kind. The wait limit only serves the text of a missing reply.
Refusal FromEngine(const engine::Failure& failure, Micros waitLimit) {
  switch (failure.kind) {
    case FailureKind::kInterrupted:
      return {ExitStatus::kLink, "interrupted", "wait",
              "ended while awaiting " + Awaiting(failure.step)};
    case FailureKind::kNoReply:
      // A command of 0 means that no command byte can be named, so the text below tells the
      // awaited step instead.
      if (failure.command != 0) {
        return {ExitStatus::kLink, "no_reply", "",
                "no reply to " + Escaped(std::string(1, failure.command)) + " within " +
                    SecondsText(waitLimit) + ": " + kCableHint};
      }
      return {ExitStatus::kLink, "no_reply", "",
              "no reply within " + SecondsText(waitLimit) + " while awaiting " +
                  Awaiting(failure.step) + ": " + kCableHint};
    case FailureKind::kWrongEcho:
      return {ExitStatus::kLink, "wrong_echo", "wrong echo",
              "sent " + Escaped(std::string(1, failure.command)) + ", received " +
                  Escaped(failure.received)};
    case FailureKind::kWrongSwitch:
      return {ExitStatus::kWrongBoard, "wrong_switch", "switch",
              "the board's switches are in a wrong position"};
    case FailureKind::kUnknownEpromType:
      // One engine kind has two outcomes: with wrongSwitch set the exit status is kWrongBoard and
      // the result is the same "wrong_switch" as for kWrongSwitch; otherwise the type byte is
      // shown and the status is kLink.
      if (failure.wrongSwitch) {
        return {ExitStatus::kWrongBoard, "wrong_switch", "switch",
                "the board reports a wrong switch position or no EPROM"};
      }
      return {ExitStatus::kLink, "unknown_eprom_type", "EPROM type",
              "the board reports type " + Escaped(failure.received)};
    case FailureKind::kNotBlank:
      return {ExitStatus::kDeviceSaidNo, "not_blank", "blank check",
              failure.address.empty() ? "not blank"
                                      : "not blank, programmed at " + Escaped(failure.address)};
    case FailureKind::kChecksumRefused:
      return {ExitStatus::kLink, "checksum_refused", "block checksum",
              "block " + std::to_string(failure.block) + ": the board summed " +
                  Escaped(failure.received) + ", not what was sent"};
    case FailureKind::kBlockFailed:
      return {ExitStatus::kDeviceSaidNo, "block_failed", "programming",
              "the board could not program block " + std::to_string(failure.block)};
    case FailureKind::kDialogueProblem:
      return {ExitStatus::kLink, "dialogue_problem", "dialogue",
              "the board sent " + Escaped(failure.received) + " while awaiting " +
                  Awaiting(failure.step)};
    case FailureKind::kValueOutOfRange:
      return {ExitStatus::kLink, "value_out_of_range", "reading",
              "cell " + std::to_string(failure.cell) + " is " + std::to_string(failure.read) +
                  ", more than four bits"};
    case FailureKind::kNotErased:
      return {ExitStatus::kDeviceSaidNo, "not_erased", "erase", "every erase attempt failed"};
    case FailureKind::kVerificationMismatch: {
      // MACH cells are four-bit values; EPROM bytes are shown with their address.
      const bool cells = failure.step == Step::kVerification;
      // Cells are written in decimal and EPROM addresses as four hex digits: position 18 is "18"
      // for a cell and "0012" for a byte.
      const auto address = [cells](std::size_t at) {
        return cells ? std::to_string(at) : HexText(at, 4);
      };
      std::string first =
          cells ? "cell " + address(failure.cell) + " is " + std::to_string(failure.read) +
                      ", expected " + std::to_string(failure.expected)
                : "byte " + address(failure.cell) + " is " + HexText(failure.read, 2) +
                      ", expected " + HexText(failure.expected, 2);
      // A single difference is told by the sentence above alone. With more, the count and the
      // first and last entries of the list go in front: for cells 10, 12 and 40 the text begins "3
      // cells differ, from 10 to 40; ". The range need not be solid, as cells between may agree.
      if (failure.differences.size() > 1) {
        first = std::to_string(failure.differences.size()) + (cells ? " cells" : " bytes") +
                " differ, from " + address(failure.differences.front().address) + " to " +
                address(failure.differences.back().address) + "; " + first;
      }
      return {ExitStatus::kDeviceSaidNo, "verification_mismatch", "verification", first};
    }
    case FailureKind::kFinalChecksumDiffers:
      return {ExitStatus::kDeviceSaidNo, "final_checksum_differs", "final checksum",
              "the board reports " + Escaped(failure.received) + ", not the image's sum"};
    case FailureKind::kImageTooLarge:
      return {ExitStatus::kFile, "image_too_large", "image", failure.detail};
    case FailureKind::kWrongEpromType: {
      // The first received byte selects the type, and an empty answer is looked up as '\0'. A type
      // that is not found shows as "?", so the null pointer is never followed.
      const EpromType* type = FindEpromType(failure.received.empty() ? '\0' : failure.received[0]);
      return {ExitStatus::kWrongBoard, "wrong_board", "EPROM type",
              "the board reports a " + std::string(type != nullptr ? type->name : "?") +
                  ", not the type asked for"};
    }
    case FailureKind::kLineError:
      // The result name tells a lost line from a passing error, both with the kLink status. The
      // failure's own reason wins over the general description of its error number.
      return {ExitStatus::kLink, failure.lineLost ? "line_lost" : "line_error", "line",
              failure.reason.empty() ? Describe(failure.error) : failure.reason};
  }
  // Reached only by a kind that no case above handles, since every case returns.
  return {ExitStatus::kLink, "dialogue_problem", "dialogue", "the dialogue went astray"};
}

// The error number chooses the result name, while the detail is the same in each case. What stays
// empty because the detail already says that opening failed.
Refusal FromPort(const RuntimeFailure& failure) {
  const std::string detail = "cannot open: " + failure.Reason();
  switch (failure.Number()) {
    case ErrorNumber::kPermissionDenied:
      return {ExitStatus::kLink, "port_not_permitted", "", detail};
    case ErrorNumber::kDeviceTimeout:
      return {ExitStatus::kLink, "no_reply", "", detail};
    case ErrorNumber::kDeviceUnavailable:
      return {ExitStatus::kLink, "port_unavailable", "", detail};
    default:
      return {ExitStatus::kLink, "line_error", "", detail};
  }
}

Refusal FromFile(const RuntimeFailure& failure) {
  const std::string& name = failure.Detail();
  // The failure's detail is used as the file's name; when it is empty, the reason stands alone
  // without a stray colon.
  return {ExitStatus::kFile, "file_error", "",
          (name.empty() ? "" : name + ": ") + failure.Reason()};
}

Refusal FromUnexpected(const std::string& text) {
  return {ExitStatus::kLink, "internal_error", "", "stopped by a fault of zevctl: " + text};
}

Refusal FromSignal(int status) {
  // The status is 128 + the signal, so 130 gives signal 2, SIGINT. It matches no enumerator, but
  // ExitStatus has int as its fixed underlying type and so holds the number unchanged.
  return {static_cast<ExitStatus>(status), "signal", "stopped", StopSignalName(status - 128)};
}

std::string FailureText(const std::string& what, const std::string& detail) {
  return what.empty() ? detail : what + ": " + detail;
}

std::string FailureLine(const std::string& port, const Outcome& outcome) {
  // An empty port drops its prefix, as FailureText drops an empty what, so with both empty the
  // line is the detail alone.
  std::string line = port.empty() ? std::string() : port + ": ";
  return line + FailureText(outcome.what, outcome.detail);
}

}  // namespace zev::ctl
