// The command line of zevctl stats and zevctl history: their options on
// zevctl's CLI11 application, and the request they make once it is parsed.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <variant>

#include "zevctl/records_request.h"

namespace zev::ctl {

class RecordsCommandLine {
 public:
  // Adds both commands to `app`, which must outlive this.
  explicit RecordsCommandLine(CLI::App& app);

  bool Chosen() const;
  // After parsing, when one was chosen: the request, or the usage error's
  // words. `json` is zevctl's --json, which history takes as its own.
  std::variant<RecordsRequest, std::string> Request(bool json, bool log) const;

 private:
  CLI::App* stats_;
  CLI::App* history_;
  std::string database_;
  std::string job_;
  std::string since_;
  std::string serial_;
  bool failed_ = false;
  bool csv_ = false;
};

}  // namespace zev::ctl
