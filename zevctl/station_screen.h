// A station on a terminal: a status screen drawn with plain escapes (the
// job, its image and the first 12 digits of its sha256; good, failed, yield,
// remaining; each board's last serial number and result; a large PASS or
// FAIL for the last round) and "Enter: next parts   q: stop", drawn anew
// when the terminal changes its size, rounds included, with the console's
// success or error tune at each round's end.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/operator_terminal.h"
#include "platform/poll_waiter.h"
#include "platform/tones.h"
#include "station/job_check.h"
#include "zevctl/station_view.h"

namespace zev::ctl {

// The screen's lines for `rows` x `columns`: each cut to the width, the
// large word dropped first, then boards, where the rows are too few.
struct ScreenBoard {
  std::string port{};
  std::optional<std::uint64_t> serial{};
  std::string result{};  // empty before its first part
  bool running = false;
};
struct ScreenState {
  std::string job{};
  std::string image{};
  std::string sha256{};
  Tally tally{};
  std::vector<ScreenBoard> boards{};
  std::optional<bool> passed{};  // of the last round
  bool running = false;
};
std::vector<std::string> ScreenLines(const ScreenState& state, std::size_t rows,
                                     std::size_t columns);

class StationScreen : public StationView {
 public:
  // Raises RuntimeFailure when the terminal cannot be set up.
  StationScreen(const station::CheckedJob& checked, const std::vector<std::string>& ports,
                const StopSignals& signals, const Clock& clock);

  Answer AwaitGo(const Tally& tally) override;
  void RoundStarted(const std::vector<std::size_t>& boards) override;
  void PartEnded(const EndedPart& part, const Tally& tally) override;
  // A resized terminal is drawn anew.
  void WhileRunning() override;
  void RoundEnded(bool allGood, const Tally& tally) override;

 private:
  // With the mutex held.
  void Draw();

  const StopSignals& signals_;
  OperatorTerminal terminal_;
  PollWaiter waiter_;
  std::unique_ptr<AudioSink> sink_;
  TonePlayer tones_;
  std::mutex mutex_;
  ScreenState state_;
};

}  // namespace zev::ctl
