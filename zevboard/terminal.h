// The operating-system side of zevboard: the pseudo-terminal the console
// opens as its serial port, and the symbolic link that gives that terminal a
// fixed name. Failures throw std::runtime_error.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace zev::board {

// The master end is non-blocking; the slave end is raw and stays open for the
// life of the object, so a console that closes the port does not hang it up.
class PseudoTerminal {
 public:
  PseudoTerminal();
  int Master() const { return master_.Get(); }
  const std::string& SlavePath() const { return slavePath_; }

 private:
  UniqueFd master_;
  UniqueFd slave_;
  std::string slavePath_;
};

// A symbolic link at `path` to `target`, replacing an older link but never a
// file; removed again when it still points to `target`.
class TerminalLink {
 public:
  TerminalLink(std::string path, std::string target);
  ~TerminalLink();
  TerminalLink(const TerminalLink&) = delete;
  TerminalLink& operator=(const TerminalLink&) = delete;

 private:
  std::string path_;
  std::string target_;
};

}  // namespace zev::board
