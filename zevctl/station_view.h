// What the operator of a station sees and says, whichever way: result
// lines and answers on the standard streams, or the status screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zevctl/outcome.h"

namespace zev::ctl {

// The station's counts so far.
struct Tally {
  std::uint64_t good = 0;
  std::uint64_t failed = 0;
  std::optional<std::uint64_t> remaining{};  // good parts still to make, with a count
};

// "yield 91.7%", or "yield -" before any part.
std::string YieldText(const Tally& tally);

struct EndedPart {
  std::size_t board = 0;  // among the station's ports
  std::string port{};
  std::optional<std::uint64_t> serial{};
  const Outcome& outcome;
};

// "ok", or "failed RESULT: what: detail" as zevctl's result lines say it.
std::string ResultText(const Outcome& outcome);

enum class Answer { kGo, kStop, kEndOfInput };

class StationView {
 public:
  virtual ~StationView() = default;
  // Before each round: whether the operator has put in the parts and says
  // go. Raises ProgramExit at a stop signal.
  virtual Answer AwaitGo(const Tally& tally) = 0;
  // The boards of the round (indexes among the ports) start.
  virtual void RoundStarted(const std::vector<std::size_t>& boards) = 0;
  // From the board's thread, once the part's row is ended in the records.
  // Raises RuntimeFailure when the result cannot be shown.
  virtual void PartEnded(const EndedPart& part, const Tally& tally) = 0;
  // From time to time while the boards work, on the thread that waits for
  // them. Raises RuntimeFailure when the view cannot be drawn.
  virtual void WhileRunning() {}
  virtual void RoundEnded(bool allGood, const Tally& tally) = 0;
};

}  // namespace zev::ctl
