/*
 * Cuts standard input into lines of bounded length. Next serves what it can from buffered_ and
 * calls Fill only when that holds neither a line end nor too many bytes, so buffered_ never
 * exceeds longest_ plus one chunk. Both dropping_ and ended_ carry over from one call to the next.
 */
#include "platform/input_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error_number.h"
#include "platform/posix_file_store.h"

namespace zev {

namespace {
constexpr std::size_t kChunk = 4096;
}

bool InputLines::Fill(const StopSignals& signals) {
  for (;;) {
    signals.ThrowIfReceived();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals.Fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw RuntimeFailure(FileErrorNumber(errno), "standard input");
    }
    signals.ThrowIfReceived();
    // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and read() must
    // then run to find the end.
    if (fds[0].revents == 0) continue;
    char chunk[kChunk];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got == 0) return false;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      const int error = errno;
      throw RuntimeFailure(FileErrorNumber(error),
                           std::string("cannot read standard input: ") + std::strerror(error));
    }
    buffered_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

std::optional<std::string> InputLines::Next(const StopSignals& signals) {
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (dropping_) {
      if (end == std::string::npos) {
        buffered_.clear();
      } else {
        buffered_.erase(0, end + 1);
        dropping_ = false;
        continue;
      }
    } else if (end != std::string::npos) {
      std::string line = buffered_.substr(0, std::min(end, longest_));
      buffered_.erase(0, end + 1);
      return line;
    } else if (buffered_.size() > longest_) {
      // With longest_ 5, "abcdefgh" returns "abcde" before its end has come; if "ij\nk" follows,
      // the next call drops "ij\n" and keeps "k".
      std::string line = buffered_.substr(0, longest_);
      buffered_.clear();
      dropping_ = true;
      return line;
    }
    if (ended_) {
      // A cut line was already returned, so its tail is no line of its own.
      if (buffered_.empty() || dropping_) return std::nullopt;
      std::string line = std::move(buffered_);
      buffered_.clear();
      return line;
    }
    if (!Fill(signals)) ended_ = true;
  }
}

}  // namespace zev
