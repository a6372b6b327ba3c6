// A log that other programs may append to at the same time: opened once,
// before the work it records, and each line one write() on a descriptor
// opened for appending, so lines never interleave. The opening never
// blocks: a FIFO that nobody reads fails at once instead of holding the
// program, and a line its reader has no room for fails instead of waiting.
#pragma once

#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace zev {

class AppendLog {
 public:
  // Creates the file when there is none. Raises RuntimeFailure with the
  // file's error number and the system's reason when it cannot be opened.
  explicit AppendLog(const std::string& path);

  // `line` gets its line end here. Raises RuntimeFailure when the line is
  // not written whole.
  void Append(std::string_view line);

 private:
  std::string path_;
  UniqueFd fd_;
};

}  // namespace zev
