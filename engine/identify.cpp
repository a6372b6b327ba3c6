#include "engine/identify.h"

#include "engine/exchange.h"
#include "link/protocol.h"

namespace zev::engine {

bool KnownIdentity(std::string_view text) {
  return text == protocol::kIdentity130 || text == protocol::kIdentity131;
}

Result<Identity> Identify(Session& session, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<Identity>([&]() -> Result<Identity> {
    // Leftovers of an earlier exchange, and the rest of an answer the board
    // is still sending, must not pass for the acknowledgement.
    x.FlushReceiveBuffer();
    // The acknowledgement's value is not examined.
    x.Command(protocol::kIdentify);
    x.Notify({.kind = EventKind::kIdentityAwaited});
    x.AwaitBytes(protocol::kIdentityLength, OnKey::kEndsOperation, Step::kData);
    Identity identity;
    identity.text = x.ReadExact(protocol::kIdentityLength, Step::kData);
    if (identity.text == protocol::kIdentity131) identity.model = BoardModel::k131;
    x.Notify({.kind = EventKind::kIdentified, .bytes = identity.text, .model = identity.model});
    if (x.ReadExact(1, Step::kReply).front() == protocol::kWrongSwitch) {
      Fail({.kind = FailureKind::kWrongSwitch, .step = Step::kReply});
    }
    return identity;
  });
}

Result<Done> CheckLink(Session& session, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<Done>([&]() -> Result<Done> {
    x.Command(protocol::kLinkCheck);
    // Every reply still coming, each taken as a reply, within a flush's bounds.
    const Micros bound = x.Time().Now() + kLongestAnswerTime;
    for (std::size_t left = kLongestAnswer; left > 0 && x.LateByteBefore(bound); --left) {
      x.AwaitReply(Step::kReply);
    }
    return Done{};
  });
}

Result<Done> FlushReceiveBuffer(Session& session, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<Done>([&]() -> Result<Done> {
    x.FlushReceiveBuffer();
    return Done{};
  });
}

}  // namespace zev::engine
