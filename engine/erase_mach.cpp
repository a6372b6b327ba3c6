/*
 * Sends the erase command up to kEraseAttempts times over one Exchange and returns at the first
 * kYes; any other reply counts as a failed attempt, while a key or a passed deadline ends the
 * operation at once.
 */
#include "engine/erase_mach.h"

#include "engine/exchange.h"
#include "link/protocol.h"

namespace zev::engine {

Result<Done> EraseMach(Session& session, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<Done>([&]() -> Result<Done> {
    for (int attempt = 1; attempt <= kEraseAttempts; ++attempt) {
      // The acknowledgement's value carries nothing; only its arrival counts.
      x.Command(protocol::kErase);
      if (x.AwaitReplyOrEnd(Step::kReply) == protocol::kYes) return Done{};
      x.Notify({.kind = EventKind::kEraseAttemptFailed, .number = attempt});
    }
    Fail({.kind = FailureKind::kNotErased});
  });
}

}  // namespace zev::engine
