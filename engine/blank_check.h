// Asking the board whether the device in a socket is blank: the EPROM in EPR1
// or EPR2, with its type and the first address found programmed, or the MACH.
#pragma once

#include "device/eprom_types.h"
#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"

namespace zev::engine {

struct BlankDevice {
  // The EPROM's type as the board reported it; nullptr for the MACH or for a
  // character the host does not know.
  const EpromType* type = nullptr;
};

// The device is blank. Fails: interrupted (kCommand at "V" and the socket,
// kReply at the type and the verdict), wrong echo, wrong switch, not blank
// (an EPROM with the board's four address characters), dialogue problem (a
// verdict the board should not give). Events: the EPROM type; "not blank"
// before its address is read.
Result<BlankDevice> CheckBlank(Session& session, Device target, FrontEnd& frontEnd);

}  // namespace zev::engine
