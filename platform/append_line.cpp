#include "platform/append_line.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/error_number.h"
#include "platform/posix_file_store.h"
#include "platform/unique_fd.h"

namespace zev {

void AppendLine(const std::string& path, std::string_view line) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!fd.Valid()) throw RuntimeFailure(FileErrorNumber(errno), path);
  std::string whole(line);
  whole += '\n';
  // Retrying a short write would split the line, so one write is all there is.
  ssize_t written = 0;
  do {
    written = ::write(fd.Get(), whole.data(), whole.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) throw RuntimeFailure(FileErrorNumber(errno), path);
  if (static_cast<std::size_t>(written) != whole.size()) {
    throw RuntimeFailure(ErrorNumber::kDiskFull, path);
  }
  if (const int error = fd.Close(); error != 0) throw RuntimeFailure(FileErrorNumber(error), path);
}

}  // namespace zev
