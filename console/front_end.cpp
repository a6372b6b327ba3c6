/*
 * Ties the engine's waits and events to the console's keyboard and message row. The two reply
 * events are handled before Draw, so a subclass sees only the others. ToErrorHandler turns an
 * engine failure into the exception that carries an error number.
 */
#include "console/front_end.h"

#include "console/console.h"
#include "console/messages.h"
#include "platform/error_number.h"

namespace zev {

// The key is consumed, so it does not also answer a later prompt.
bool ConsoleFrontEnd::StopRequested() { return PollKey(p_).has_value(); }

void ConsoleFrontEnd::OnEvent(const engine::Event& event) {
  switch (event.kind) {
    case engine::EventKind::kReplyAwaited:
      BlinkMessage(p_, text::kAwaitingReply);
      break;
    case engine::EventKind::kReplyArrived:
      BlinkMessage(p_, "");
      break;
    default:
      Draw(event);
      break;
  }
}

void ToErrorHandler(const engine::Failure& failure) {
  switch (failure.kind) {
    case engine::FailureKind::kLineError:
      throw RuntimeFailure(failure.error, failure.detail);
    case engine::FailureKind::kNoReply:
      // The console sets no deadline; were one to pass, it is the device's time-out.
      throw RuntimeFailure(ErrorNumber::kDeviceTimeout, "no reply from the board");
    default:
      throw RuntimeFailure(ErrorNumber::kDeviceFault, "the board's dialogue went astray");
  }
}

}  // namespace zev
