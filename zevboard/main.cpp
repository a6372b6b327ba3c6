// zevboard: the simulated programmer board on a pseudo-terminal, for the demo,
// the end-to-end tests and users without hardware. See --help.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/board_options.h"
#include "zevboard/serve.h"
#include "zevboard/terminal.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const zev::sim::ParsedOptions parsed = zev::sim::ParseBoardOptions(args, ReadFile);
  if (!parsed.options) {
    std::cerr << "zevboard: " << parsed.error << "\n";
    return kExitUsage;
  }
  const zev::sim::BoardOptions& options = *parsed.options;
  if (options.help) {
    std::cout << zev::sim::BoardOptionsHelp();
    return 0;
  }
  if (options.version) {
    std::cout << "zevboard " ZEV_VERSION "\n";
    return 0;
  }
  try {
    // Blocked before anything exists, so a stop signal always finds the link
    // in place and removes it on the way out.
    const zev::UniqueFd stop = zev::board::StopSignals();
    const zev::board::PseudoTerminal terminal;
    const zev::board::TerminalLink link(options.linkPath, terminal.SlavePath());
    std::cout << options.linkPath << "\n" << terminal.SlavePath() << std::endl;
    zev::sim::Board board(options.config);
    zev::board::Serve(board, terminal, stop, options.latency);
  } catch (const std::exception& failure) {
    std::cerr << "zevboard: " << failure.what() << "\n";
    return kExitFailure;
  }
  return 0;
}
