// A station off a terminal: one line of standard input before each round
// (empty: go; "q" or the end of the input: stop), and one line on standard
// output as each part ends: "PORT SERIAL RESULT", "-" for no serial, with
// a failure's line on standard error as zevctl's other commands give it.
#pragma once

#include <mutex>

#include "platform/input_lines.h"
#include "platform/stop_signals.h"
#include "zevctl/station_view.h"

namespace zev::ctl {

// Past any answer an operator or a script gives.
constexpr std::size_t kLongestAnswer = 256;

class StationLines : public StationView {
 public:
  explicit StationLines(const StopSignals& signals) : signals_(signals) {}

  Answer AwaitGo(const Tally& tally) override;
  void RoundStarted(const std::vector<std::size_t>&) override {}
  void PartEnded(const EndedPart& part, const Tally& tally) override;
  void RoundEnded(bool, const Tally&) override {}

 private:
  const StopSignals& signals_;
  InputLines input_{kLongestAnswer};
  std::mutex mutex_;
};

}  // namespace zev::ctl
