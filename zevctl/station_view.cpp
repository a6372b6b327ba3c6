/*
 * Turns a tally and a part's outcome into the short texts shown to the operator.
 */
#include "zevctl/station_view.h"

#include <cstdio>

namespace zev::ctl {

std::string YieldText(const Tally& tally) {
  const std::uint64_t parts = tally.good + tally.failed;
  // Avoids dividing by zero. With 11 good and 1 failed, 1100 / 12 prints as 91.7.
  if (parts == 0) return "yield -";
  char text[32];
  std::snprintf(text, sizeof text, "yield %.1f%%",
                100.0 * static_cast<double>(tally.good) / static_cast<double>(parts));
  return text;
}

std::string ResultText(const Outcome& outcome) {
  if (outcome.Ok()) return "ok";
  return "failed " + outcome.result + ": " + FailureText(outcome.what, outcome.detail);
}

}  // namespace zev::ctl
