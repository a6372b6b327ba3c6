// The program's run-time error numbers and the exception that carries one.
// Every failure of the outside world (files, serial port, memory) is raised as
// a RuntimeFailure so that one handler can report it by number.
#pragma once

#include <exception>
#include <string>

namespace zev {

enum class ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A short description of the failure, for reports outside the French screens.
const char* Describe(ErrorNumber number);

class RuntimeFailure : public std::exception {
 public:
  // `reason`: the system's words for the failure (strerror), or the
  // platform's own where the system gave none; without it, Describe(number).
  RuntimeFailure(ErrorNumber number, std::string detail = {}, std::string reason = {});
  ErrorNumber Number() const { return number_; }
  const std::string& Detail() const { return detail_; }
  // Why, without the name and without the error number: for command lines.
  const std::string& Reason() const { return reason_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorNumber number_;
  std::string detail_;
  std::string reason_;
  std::string what_;
};

// The system's words for an errno value.
std::string SystemReason(int error);

// Ending the program is an exception too, so that every file and the port are
// closed by their destructors on the way out.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int status) : status_(status) {}
  int Status() const { return status_; }
  const char* what() const noexcept override { return "program exit"; }

 private:
  int status_;
};

}  // namespace zev
