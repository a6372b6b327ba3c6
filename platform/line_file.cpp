#include "platform/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error_number.h"
#include "platform/posix_file_store.h"

namespace zev {

namespace {

[[noreturn]] void Raise(int error, const std::string& path) {
  throw RuntimeFailure(FileErrorNumber(error), path + ": " + std::strerror(error));
}

}  // namespace

LineFile::LineFile(const std::string& path) : path_(path) {
  // Without O_NONBLOCK a FIFO nobody reads would hold the open for ever.
  fd_.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!fd_.Valid()) Raise(errno, path);
  const int flags = ::fcntl(fd_.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd_.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) Raise(errno, path);
}

void LineFile::Write(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  ssize_t written = 0;
  do {
    written = ::write(fd_.Get(), whole.data(), whole.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) Raise(errno, path_);
  if (static_cast<std::size_t>(written) != whole.size()) Raise(ENOSPC, path_);
}

}  // namespace zev
