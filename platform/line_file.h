// A text file written a line at a time as things happen (a trace): each line
// goes to the file in one write(), so what was written survives a program
// that hangs or is killed, and lines from several threads never interleave.
#pragma once

#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace zev {

class LineFile {
 public:
  // Creates the file, or empties it. Raises RuntimeFailure with the file's
  // error number when it cannot. A FIFO without a reader is refused at once.
  explicit LineFile(const std::string& path);

  // `line` gets its line end here. Raises RuntimeFailure with the error's
  // number and the system's reason when it is not written whole.
  void Write(std::string_view line);

 private:
  std::string path_;
  UniqueFd fd_;
};

}  // namespace zev
