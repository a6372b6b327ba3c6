// Asking the board who it is and whether its switches are right, and the
// link check that follows: the exchanges of the title screen.
#pragma once

#include <string>

#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"

namespace zev::engine {

struct Identity {
  std::string text;  // the 12 characters as the board sent them
  BoardModel model = BoardModel::k130;
};

// Discards what is waiting, sends "S", takes any acknowledgement, the
// identity and the switch character. Fails: interrupted (kCommand at the
// acknowledgement, kData while the identity is awaited), wrong switch.
// Events: kIdentityAwaited, then kIdentified before the switch character.
Result<Identity> Identify(Session& session, FrontEnd& frontEnd);

// Sends "?" and takes any one answer, then whatever else is waiting. Fails:
// interrupted.
Result<Done> CheckLink(Session& session, FrontEnd& frontEnd);

}  // namespace zev::engine
