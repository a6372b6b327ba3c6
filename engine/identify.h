// Asking the board who it is and whether its switches are right, and the
// link check that follows: the exchanges of the title screen.
#pragma once

#include <string>
#include <string_view>

#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"

namespace zev::engine {

struct Identity {
  std::string text;  // the 12 characters as the board sent them
  BoardModel model = BoardModel::k130;
};

// Whether an identity is one of the two the boards send; any other is taken
// as a 130 board's.
bool KnownIdentity(std::string_view text);

// Discards what the board still sends (FlushReceiveBuffer), sends "S",
// takes any acknowledgement, the identity and the switch character. Fails: interrupted (kCommand at
// the acknowledgement, kData while the identity is awaited), wrong switch. Events:
// kIdentityAwaited, then kIdentified before the switch character.
Result<Identity> Identify(Session& session, FrontEnd& frontEnd);

// Sends "?" and takes any one answer, then whatever else comes before the
// line is quiet, each as a reply. Fails: interrupted.
Result<Done> CheckLink(Session& session, FrontEnd& frontEnd);

// Discards what the board still sends, until the line has been quiet for a
// few characters' time, within the bounds of the longest answer the board
// may be in the middle of (the return to the menu, before the title). No
// key ends it and nothing is told. Fails: line error.
Result<Done> FlushReceiveBuffer(Session& session, FrontEnd& frontEnd);

}  // namespace zev::engine
