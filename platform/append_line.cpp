#include "platform/append_line.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/error_number.h"
#include "platform/posix_file_store.h"

namespace zev {

AppendLog::AppendLog(const std::string& path)
    : path_(path),
      fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                 0666)) {
  if (fd_.Valid()) return;
  const int error = errno;
  // What open() says of a FIFO without a reader names no cause a user would see.
  throw RuntimeFailure(FileErrorNumber(error), path,
                       error == ENXIO ? "no program reads it" : SystemReason(error));
}

void AppendLog::Append(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  // Retrying a short write would split the line, so one write is all there is.
  ssize_t written = 0;
  do {
    written = ::write(fd_.Get(), whole.data(), whole.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    const int error = errno;
    throw RuntimeFailure(FileErrorNumber(error), path_,
                         error == EAGAIN ? "its reader takes no more" : SystemReason(error));
  }
  if (static_cast<std::size_t>(written) != whole.size()) {
    throw RuntimeFailure(ErrorNumber::kDiskFull, path_, "the line was cut short (disk full?)");
  }
}

}  // namespace zev
