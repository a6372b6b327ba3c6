/*
 * Builds what one board's thread works with as locals, hands the session and the watch to the
 * caller's work, and gives back that work's outcome or one made from whatever was thrown. Failures
 * thus reach the caller as an ordinary value.
 */
#include "zevctl/board_session.h"

#include <chrono>
#include <exception>

#include "platform/open_port.h"
#include "platform/poll_waiter.h"
#include "zevctl/record.h"

namespace zev::ctl {

Outcome Refusing(const Refusal& refusal) {
  Outcome outcome;
  outcome.status = static_cast<int>(refusal.status);
  outcome.result = refusal.result;
  outcome.what = refusal.what;
  outcome.detail = refusal.detail;
  return outcome;
}

std::string NowText() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return Rfc3339(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

Outcome RunOnSession(const BoardSurroundings& surroundings, std::size_t slot,
                     const BoardWork& work) {
  try {
    // Each object refers to ones declared above it, so the order must stay: they are destroyed in
    // reverse, the session before its opener and the waiter last.
    PollWaiter waiter(surroundings.clock, surroundings.signals);
    PortOpener ports(surroundings.clock, waiter, &waiter, PortLabels::kAsGiven,
                     surroundings.timeout);
    TracingOpener opener(ports, surroundings.trace);
    engine::Session session(opener, waiter, surroundings.clock, surroundings.timeout);
    BoardWatch watch(surroundings.display, slot, surroundings.clock);
    // A stop signal keeps its own status; whatever else is thrown counts as unexpected.
    return work(session, watch);
  } catch (const ProgramExit& exit) {
    return Refusing(FromSignal(exit.Status()));
  } catch (const RuntimeFailure& failure) {
    return Refusing(FromUnexpected(FailureText(failure.Detail(), failure.Reason())));
  } catch (const std::exception& failure) {
    return Refusing(FromUnexpected(failure.what()));
  } catch (...) {
    return Refusing(FromUnexpected("an exception of unknown type"));
  }
}

}  // namespace zev::ctl
