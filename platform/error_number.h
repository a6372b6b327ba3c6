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
  RuntimeFailure(ErrorNumber number, std::string detail = {});
  ErrorNumber Number() const { return number_; }
  const std::string& Detail() const { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorNumber number_;
  std::string detail_;
  std::string what_;
};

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
