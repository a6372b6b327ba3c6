/*
 * Shows the message first, then sounds it, then waits for a key so that the operator can read it.
 */
#include "eprom/dialogue.h"

#include "console/console.h"

namespace zev {

void ReportFault(Program& p, std::string_view message) {
  BlinkMessage(p, message);
  ErrorBeep(p);
  PressAnyKey(p);
}

void ReportSuccess(Program& p, std::string_view message) {
  p.screen().SetColours(10, 0);
  ShowCentred(p, kMessageRow, message);
  SuccessTune(p);
  PressAnyKey(p);
}

}  // namespace zev
