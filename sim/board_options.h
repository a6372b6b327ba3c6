// zevboard's command line, read with CLI11: the words after the program name
// become a board configuration, the path of the link to the pseudo-terminal
// and the adapter's latency. Pure: the files named by the options are read
// through the reader handed in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/board.h"

namespace zev::sim {

struct BoardOptions {
  std::string linkPath = "./zevboard.tty";
  // A demo board: a 130 with a patterned 27C128 in EPR1, a blank 27C128 in
  // EPR2 and a blank MACH, unless the options say otherwise.
  BoardConfig config;
  // The USB adapter's latency timer: the board's bytes reach the host at
  // its ticks; 0: as soon as they are out.
  Micros latency = 0;
  bool help = false;
  bool version = false;
};

// The whole contents of a file, or nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

struct ParsedOptions {
  std::optional<BoardOptions> options;
  std::string error;  // one line, when options is empty
};

ParsedOptions ParseBoardOptions(const std::vector<std::string>& args, const FileReader& readFile);

// The text of --help: usage and one line per option.
std::string BoardOptionsHelp();

}  // namespace zev::sim
