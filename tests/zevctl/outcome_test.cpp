/*
 * Checks how a failure becomes what the command line reports. Engine failures and runtime errors
 * are each turned into a Refusal, which holds an exit status, a result name, what failed and a
 * detail; the last two are then joined into the line shown. Engine failures are compared through
 * FailureText, without the port, while the port and file cases copy the Refusal's texts into an
 * Outcome and go through FailureLine, which puts the port in front. The escaping of unprintable
 * bytes is checked separately.
 */
#include "zevctl/outcome.h"

#include <gtest/gtest.h>

namespace zev::ctl {
namespace {

using engine::Failure;
using engine::FailureKind;
using engine::Step;

// The exit status table: 1 the device said no, 3 a file, 4 the link, 5 the board.
TEST(FromEngine, EachFailureHasItsStatusNameAndDetail) {
  struct Case {
    Failure failure;
    ExitStatus status;
    const char* result;
    const char* line;  // what: detail
  };
  // The kind alone does not settle a row. A missing reply names the command sent if there was one,
  // else the awaited step; wrongSwitch moves an unknown EPROM type from a link error to a wrong
  // board. A mismatch reads as a decimal cell and values (1207, 5, 7), but under Step::kData as a
  // byte in hex: 0x1F0 gives 01F0. Where a line error has no reason, the text of its error number
  // stands in. Fields left out of an initializer keep their defaults.
  const Case kCases[] = {
      {{.kind = FailureKind::kNoReply, .step = Step::kCommand, .command = 'S'},
       ExitStatus::kLink,
       "no_reply",
       "no reply to S within 5 s: is the board powered and its cable connected?"},
      {{.kind = FailureKind::kNoReply, .step = Step::kData},
       ExitStatus::kLink,
       "no_reply",
       "no reply within 5 s while awaiting data: is the board powered and its cable connected?"},
      {{.kind = FailureKind::kWrongEcho, .command = 'V', .received = "\x05"},
       ExitStatus::kLink,
       "wrong_echo",
       "wrong echo: sent V, received \\x05"},
      {{.kind = FailureKind::kWrongSwitch},
       ExitStatus::kWrongBoard,
       "wrong_switch",
       "switch: the board's switches are in a wrong position"},
      {{.kind = FailureKind::kUnknownEpromType, .received = "0", .wrongSwitch = true},
       ExitStatus::kWrongBoard,
       "wrong_switch",
       "switch: the board reports a wrong switch position or no EPROM"},
      {{.kind = FailureKind::kUnknownEpromType, .received = "7"},
       ExitStatus::kLink,
       "unknown_eprom_type",
       "EPROM type: the board reports type 7"},
      {{.kind = FailureKind::kNotBlank, .address = "0010"},
       ExitStatus::kDeviceSaidNo,
       "not_blank",
       "blank check: not blank, programmed at 0010"},
      {{.kind = FailureKind::kChecksumRefused, .received = "3FC1", .block = 4},
       ExitStatus::kLink,
       "checksum_refused",
       "block checksum: block 4: the board summed 3FC1, not what was sent"},
      {{.kind = FailureKind::kBlockFailed, .block = 9},
       ExitStatus::kDeviceSaidNo,
       "block_failed",
       "programming: the board could not program block 9"},
      {{.kind = FailureKind::kDialogueProblem, .step = Step::kReply, .received = "X"},
       ExitStatus::kLink,
       "dialogue_problem",
       "dialogue: the board sent X while awaiting a reply"},
      {{.kind = FailureKind::kValueOutOfRange, .cell = 0, .read = 200},
       ExitStatus::kLink,
       "value_out_of_range",
       "reading: cell 0 is 200, more than four bits"},
      {{.kind = FailureKind::kNotErased},
       ExitStatus::kDeviceSaidNo,
       "not_erased",
       "erase: every erase attempt failed"},
      {{.kind = FailureKind::kVerificationMismatch,
        .step = Step::kVerification,
        .cell = 1207,
        .expected = 7,
        .read = 5},
       ExitStatus::kDeviceSaidNo,
       "verification_mismatch",
       "verification: cell 1207 is 5, expected 7"},
      {{.kind = FailureKind::kVerificationMismatch,
        .step = Step::kData,
        .cell = 0x1F0,
        .expected = 0x3C,
        .read = 0x5A},
       ExitStatus::kDeviceSaidNo,
       "verification_mismatch",
       "verification: byte 01F0 is 5A, expected 3C"},
      {{.kind = FailureKind::kFinalChecksumDiffers, .received = "16D9"},
       ExitStatus::kDeviceSaidNo,
       "final_checksum_differs",
       "final checksum: the board reports 16D9, not the image's sum"},
      // The port is named once, at the front of the line: the reason alone.
      {{.kind = FailureKind::kLineError,
        .error = ErrorNumber::kDeviceIoError,
        .detail = "COM2",
        .reason = "connection lost"},
       ExitStatus::kLink,
       "line_error",
       "line: connection lost"},
      // A line that is gone is named apart from one that failed.
      {{.kind = FailureKind::kLineError,
        .error = ErrorNumber::kDeviceIoError,
        .detail = "COM2",
        .reason = "connection lost",
        .lineLost = true},
       ExitStatus::kLink,
       "line_lost",
       "line: connection lost"},
      {{.kind = FailureKind::kLineError, .error = ErrorNumber::kDeviceIoError, .detail = "COM2"},
       ExitStatus::kLink,
       "line_error",
       "line: device input/output error"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.result);
    // The second argument is the reply timeout in microseconds; it supplies the 5 s in the
    // no_reply texts, so changing it here breaks those rows.
    const Refusal refusal = FromEngine(c.failure, 5 * kMicrosPerSecond);
    EXPECT_EQ(refusal.status, c.status);
    EXPECT_EQ(refusal.result, c.result);
    EXPECT_EQ(FailureText(refusal.what, refusal.detail), c.line);
  }
}

// The error number does not alter the status for a port, not even a refused permission or a
// timeout. For a file it is FromFile that gives kFile, so the caller must pick the function by
// what it was opening.
TEST(FromPort, AnyPortThatWillNotOpenIsALinkError) {
  for (const ErrorNumber number : {ErrorNumber::kDeviceUnavailable, ErrorNumber::kPermissionDenied,
                                   ErrorNumber::kDeviceTimeout}) {
    // Cast because an enum class has no stream output of its own.
    SCOPED_TRACE(static_cast<int>(number));
    EXPECT_EQ(FromPort(RuntimeFailure(number, "/dev/ttyUSB0")).status, ExitStatus::kLink);
  }
  EXPECT_EQ(FromFile(RuntimeFailure(ErrorNumber::kFileNotFound, "A.BIN")).status,
            ExitStatus::kFile);
}

// The port once, what failed and the system's reason; never the console's
// error numbers.
TEST(FromPort, TheMessagesOfACommandLine) {
  struct Case {
    RuntimeFailure failure;
    bool port;
    const char* line;
  };
  // The failure's own detail names the port twice, yet the line must show it once. Without a
  // system reason the text for the error number follows "cannot open". In the file row the port
  // still leads, as the name of the board being served, and the file comes second.
  const Case kCases[] = {
      {RuntimeFailure(ErrorNumber::kDeviceUnavailable, "./nope.tty (./nope.tty)",
                      "No such file or directory"),
       true, "./nope.tty: cannot open: No such file or directory"},
      {RuntimeFailure(ErrorNumber::kDeviceUnavailable, "./nope.tty (./nope.tty)"), true,
       "./nope.tty: cannot open: device unavailable"},
      {RuntimeFailure(ErrorNumber::kDiskFull, "E.BIN", "No space left on device"), false,
       "./nope.tty: E.BIN: No space left on device"},
  };
  for (const Case& c : kCases) {
    // The flag picks the conversion; the rest of the path is shared, and the line needs no more of
    // the Outcome than these two texts.
    const Refusal refusal = c.port ? FromPort(c.failure) : FromFile(c.failure);
    Outcome outcome;
    outcome.what = refusal.what;
    outcome.detail = refusal.detail;
    const std::string line = FailureLine("./nope.tty", outcome);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.find("(error"), std::string::npos);
  }
}

// The count 17 keeps the final 00 byte, at which a plain literal would stop. The tilde, 7E, is the
// last character left as it is; 7F and FF are written as codes, as are ESC and BEL, so text from a
// board cannot drive the terminal.
TEST(Escaped, BytesOutsidePrintableAsciiAreWrittenAsTheirCodes) {
  EXPECT_EQ(Escaped(std::string("\x1b]0;PWNED\x07 ok~\x7f\xff\0", 17)),
            "\\x1B]0;PWNED\\x07 ok~\\x7F\\xFF\\x00");
  EXPECT_EQ(Escaped("ZEV130 V2.00"), "ZEV130 V2.00");
}

// Port, what and detail are joined by a colon and a space, and nothing is added around them.
TEST(FailureLine, NamesTheBoardWhatFailedAndTheDetail) {
  Outcome outcome;
  outcome.what = "verification";
  outcome.detail = "cell 1207 is 5, expected 7";
  EXPECT_EQ(FailureLine("/dev/ttyUSB0", outcome),
            "/dev/ttyUSB0: verification: cell 1207 is 5, expected 7");
}

}  // namespace
}  // namespace zev::ctl
