/*
 * Moves whole byte streams through the standard descriptors with raw read and write calls,
 * retrying after EINTR and turning other errors into RuntimeFailure. Because
 * PrepareStandardStreams ignores SIGPIPE, a vanished reader reaches WriteStandardOutput as a
 * failed write, and so as an exception.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/error_number.h"
#include "platform/posix_file_store.h"

namespace zev {

void PrepareStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as the lower ones are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd && opened >= 0) ::close(opened);
  }
  ::signal(SIGPIPE, SIG_IGN);
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string ReadStandardInput(std::size_t limit) {
  std::string bytes;
  char chunk[65536];
  while (bytes.size() <= limit) {
    // Asks for at most one byte past the limit: with limit 10 and 8 bytes held, it reads up to 3.
    const std::size_t wanted = std::min(sizeof chunk, limit + 1 - bytes.size());
    const ssize_t got = ::read(STDIN_FILENO, chunk, wanted);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw RuntimeFailure(FileErrorNumber(errno), "standard input");
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

void WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // Saved first, since building the message may change errno.
      const int error = errno;
      throw RuntimeFailure(FileErrorNumber(error),
                           std::string("cannot write standard output: ") + std::strerror(error));
    }
    // A write may take only part of the bytes; the loop sends the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zev
