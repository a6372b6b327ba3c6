// A text file written a line at a time: each line goes to the file in one
// write(), so lines of several threads or programs never interleave and what
// was written survives a program that hangs or is killed. The opening never
// blocks: a FIFO that nobody reads fails at once instead of holding the
// program.
#pragma once

#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace zev {

class LineFile {
 public:
  enum class Opening {
    // A log other programs may append to at the same time: created when
    // there is none; a line its reader has no room for fails instead of
    // waiting.
    kAppend,
    // A file of this run alone (a trace): created or emptied; a line waits
    // for room.
    kReplace,
  };

  // Raises RuntimeFailure with the file's error number and the system's
  // reason when it cannot be opened.
  LineFile(const std::string& path, Opening opening);

  // `line` gets its line end here. Raises RuntimeFailure when the line is
  // not written whole.
  void Write(std::string_view line);

 private:
  std::string path_;
  UniqueFd fd_;
};

}  // namespace zev
