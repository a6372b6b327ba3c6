#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

using engine::FailureKind;
using engine::Step;

// A byte of the board as a reader of a log can see it: the character when
// it prints, else its code.
std::string Shown(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      text += c;
    } else {
      constexpr char kDigits[] = "0123456789ABCDEF";
      text += "\\x";
      text += kDigits[code >> 4];
      text += kDigits[code & 15];
    }
  }
  return text;
}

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

std::string Hex(unsigned value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  }
  return text;
}

}  // namespace

Refusal FromEngine(const engine::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kInterrupted:
      return {ExitStatus::kLink, "interrupted", "wait",
              "ended while awaiting " + Awaiting(failure.step)};
    case FailureKind::kNoReply:
      return {ExitStatus::kLink, "no_reply", "time-out",
              "no reply while awaiting " + Awaiting(failure.step)};
    case FailureKind::kWrongEcho:
      return {ExitStatus::kLink, "wrong_echo", "wrong echo",
              "sent " + Shown(std::string(1, failure.command)) + ", received " +
                  Shown(failure.received)};
    case FailureKind::kWrongSwitch:
      return {ExitStatus::kWrongBoard, "wrong_switch", "switch",
              "the board's switches are in a wrong position"};
    case FailureKind::kUnknownEpromType:
      // While programming, "0" is the board's word for a wrong switch or an empty socket.
      if (failure.received == "0") {
        return {ExitStatus::kWrongBoard, "wrong_switch", "switch",
                "the board reports a wrong switch position or no EPROM"};
      }
      return {ExitStatus::kLink, "unknown_eprom_type", "EPROM type",
              "the board reports type " + Shown(failure.received)};
    case FailureKind::kNotBlank:
      return {ExitStatus::kDeviceSaidNo, "not_blank", "blank check",
              failure.address.empty() ? "not blank"
                                      : "not blank, programmed at " + Shown(failure.address)};
    case FailureKind::kChecksumRefused:
      return {ExitStatus::kLink, "checksum_refused", "block checksum",
              "block " + std::to_string(failure.block) + ": the board summed " +
                  Shown(failure.received) + ", not what was sent"};
    case FailureKind::kBlockFailed:
      return {ExitStatus::kDeviceSaidNo, "block_failed", "programming",
              "the board could not program block " + std::to_string(failure.block)};
    case FailureKind::kDialogueProblem:
      return {ExitStatus::kLink, "dialogue_problem", "dialogue",
              "the board sent " + Shown(failure.received) + " while awaiting " +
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
      const auto address = [cells](std::size_t at) {
        return cells ? std::to_string(at) : Hex(static_cast<unsigned>(at), 4);
      };
      std::string first = cells ? "cell " + address(failure.cell) + " is " +
                                      std::to_string(failure.read) + ", expected " +
                                      std::to_string(failure.expected)
                                : "byte " + address(failure.cell) + " is " + Hex(failure.read, 2) +
                                      ", expected " + Hex(failure.expected, 2);
      if (failure.differences.size() > 1) {
        first = std::to_string(failure.differences.size()) + (cells ? " cells" : " bytes") +
                " differ, from " + address(failure.differences.front().address) + " to " +
                address(failure.differences.back().address) + "; " + first;
      }
      return {ExitStatus::kDeviceSaidNo, "verification_mismatch", "verification", first};
    }
    case FailureKind::kFinalChecksumDiffers:
      return {ExitStatus::kDeviceSaidNo, "final_checksum_differs", "final checksum",
              "the board reports " + Shown(failure.received) + ", not the image's sum"};
    case FailureKind::kImageTooLarge:
      return {ExitStatus::kFile, "image_too_large", "image", failure.detail};
    case FailureKind::kLineError:
      return {ExitStatus::kLink, "line_error", "line",
              failure.detail.empty() ? Describe(failure.error)
                                     : failure.detail + ": " + Describe(failure.error)};
  }
  return {ExitStatus::kLink, "dialogue_problem", "dialogue", "the dialogue went astray"};
}

Refusal FromPort(const RuntimeFailure& failure) {
  switch (failure.Number()) {
    case ErrorNumber::kPermissionDenied:
      return {ExitStatus::kLink, "port_not_permitted", "port", failure.what()};
    case ErrorNumber::kDeviceTimeout:
      return {ExitStatus::kLink, "no_reply", "port", failure.what()};
    case ErrorNumber::kDeviceUnavailable:
      return {ExitStatus::kLink, "port_unavailable", "port", failure.what()};
    default:
      return {ExitStatus::kLink, "line_error", "line", failure.what()};
  }
}

Refusal FromFile(const RuntimeFailure& failure) {
  return {ExitStatus::kFile, "file_error", "file", failure.what()};
}

std::string FailureLine(const std::string& port, const Outcome& outcome) {
  std::string line = port.empty() ? std::string() : port + ": ";
  return line + outcome.what + ": " + outcome.detail;
}

}  // namespace zev::ctl
