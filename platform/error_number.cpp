/*
 * Turns error numbers and errno values into words, and builds the texts a RuntimeFailure carries.
 * Describe gives the fixed phrase for a number; the constructor puts it into what() together with
 * the number, and uses it as the reason too when the caller gives none. SystemReason stands apart:
 * its text gets into an exception only when a caller passes it as the reason.
 */
#include "platform/error_number.h"

#include <cstring>

namespace zev {

const char* Describe(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::kIllegalFunctionCall:
      return "argument out of range";
    case ErrorNumber::kOverflow:
      return "numeric overflow";
    case ErrorNumber::kOutOfMemory:
      return "out of memory";
    case ErrorNumber::kSubscriptOutOfRange:
      return "index out of range";
    case ErrorNumber::kDivisionByZero:
      return "division by zero";
    case ErrorNumber::kTypeMismatch:
      return "type mismatch";
    case ErrorNumber::kOutOfStringSpace:
      return "out of string space";
    case ErrorNumber::kDeviceTimeout:
      return "device timeout";
    case ErrorNumber::kDeviceFault:
      return "device fault";
    case ErrorNumber::kBadFileNameOrNumber:
      return "bad file name or number";
    case ErrorNumber::kFileNotFound:
      return "file not found";
    case ErrorNumber::kBadFileMode:
      return "bad file mode";
    case ErrorNumber::kFileAlreadyOpen:
      return "file already open";
    case ErrorNumber::kDeviceIoError:
      return "device input/output error";
    case ErrorNumber::kFileAlreadyExists:
      return "file already exists";
    case ErrorNumber::kDiskFull:
      return "disk full";
    case ErrorNumber::kInputPastEnd:
      return "input past end of file";
    case ErrorNumber::kBadFileName:
      return "bad file name";
    case ErrorNumber::kTooManyFiles:
      return "too many files";
    case ErrorNumber::kDeviceUnavailable:
      return "device unavailable";
    case ErrorNumber::kCommBufferOverflow:
      return "communication buffer overflow";
    case ErrorNumber::kPermissionDenied:
      return "permission denied";
    case ErrorNumber::kDiskNotReady:
      return "disk not ready";
    case ErrorNumber::kDiskMediaError:
      return "disk media error";
    case ErrorNumber::kPathFileAccessError:
      return "path or file access error";
    case ErrorNumber::kPathNotFound:
      return "path not found";
  }
  // The switch has no default, so a value cast from outside the enumeration ends up here.
  return "unknown error";
}

RuntimeFailure::RuntimeFailure(ErrorNumber number, std::string detail, std::string reason)
    : number_(number),
      detail_(std::move(detail)),
      reason_(reason.empty() ? std::string(Describe(number)) : std::move(reason)) {
  // The reason stays out of what(): kFileNotFound with detail "a.txt" gives "a.txt: file not found
  // (error 53)", whatever reason came with it.
  what_ =
      std::string(Describe(number)) + " (error " + std::to_string(static_cast<int>(number)) + ")";
  // The parameter was moved from above, so the member is read here.
  if (!detail_.empty()) what_ = detail_ + ": " + what_;
}

// The pointer may lead into the local buffer, so the text is copied into a string before the
// buffer goes.
std::string SystemReason(int error) {
  char buffer[256];
  // The GNU strerror_r, which may return a static text instead of filling the buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace zev
