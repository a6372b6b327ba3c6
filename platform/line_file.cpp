#include "platform/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_number.h"
#include "platform/posix_file_store.h"

namespace zev {

namespace {

[[noreturn]] void Raise(int error, const std::string& path) {
  // What open() and write() say of a FIFO's reader names no cause a user would see.
  const std::string reason = error == ENXIO    ? "no program reads it"
                             : error == EAGAIN ? "its reader takes no more"
                                               : SystemReason(error);
  throw RuntimeFailure(FileErrorNumber(error), path, reason);
}

}  // namespace

LineFile::LineFile(const std::string& path, Opening opening) : path_(path) {
  const int how = opening == Opening::kAppend ? O_APPEND : O_TRUNC;
  fd_.Reset(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | how, 0666));
  if (!fd_.Valid()) Raise(errno, path);
  if (opening == Opening::kAppend) return;
  const int flags = ::fcntl(fd_.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd_.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) Raise(errno, path);
}

void LineFile::Write(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  // Retrying a short write would split the line, so one write is all there is.
  ssize_t written = 0;
  do {
    written = ::write(fd_.Get(), whole.data(), whole.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) Raise(errno, path_);
  if (static_cast<std::size_t>(written) != whole.size()) {
    throw RuntimeFailure(ErrorNumber::kDiskFull, path_, "the line was cut short (disk full?)");
  }
}

}  // namespace zev
