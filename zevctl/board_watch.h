// The engine's front end for one board: what the board said of itself and
// of its EPROM, and the progress its events give, shown on the display.
// No operator is there: StopRequested is never true (a signal ends a wait
// through the waiter instead).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "device/eprom_types.h"
#include "engine/front_end.h"
#include "platform/time.h"
#include "zevctl/outcome.h"
#include "zevctl/progress.h"

namespace zev::ctl {

// How an operation's events count towards its total.
struct Work {
  std::string operation{};
  std::size_t total = 0;  // 0: the EPROM's size, once the board reports it
  std::string unit{};
  std::size_t blockUnits = 0;  // per block of kBlock events
  std::string readBack{};      // the read-back that ends a programming, counted anew
};

class BoardWatch : public engine::FrontEnd {
 public:
  BoardWatch(ProgressDisplay& display, std::size_t slot, const Clock& clock)
      : display_(display), slot_(slot), clock_(clock) {}

  bool StopRequested() override { return false; }
  void OnEvent(const engine::Event& event) override;

  // Before each engine operation.
  void Begin(const Work& work);
  // After it succeeded: all of the work done, whatever the last event said.
  void Complete();

  // The identity as the board sent it (empty before it did).
  const std::string& Identity() const { return identity_; }
  // The EPROM type the board reported last, if any.
  const EpromType* Type() const { return type_; }
  // Where the operation had got: the block in flight, or the MACH cell
  // awaited; nothing before the transfer started.
  std::optional<Position> Reached() const { return reached_; }

 private:
  void Show();

  ProgressDisplay& display_;
  std::size_t slot_{};
  const Clock& clock_;
  Work work_;
  Progress progress_;
  std::string identity_{};
  const EpromType* type_ = nullptr;
  std::optional<Position> reached_{};
};

}  // namespace zev::ctl
