#include "mach/mach_dialogue.h"

#include <string>

#include "console/board_waits.h"
#include "console/console.h"
#include "console/identify.h"

namespace zev {

void ShowInterruption(Program& p) {
  BlinkMessage(p, "DEMANDE D'INTERRUPTION");
  PressAnyKey(p);
}

bool MachCommandAccepted(Program& p, char command, bool echoChecked) {
  p.boardReply = std::string(1, command);
  SendAndAwaitReply(p, p.boardReply);
  if (p.boardReply.empty()) {
    ShowInterruption(p);
    return false;
  }
  // Another character than the echo means the board is not where the host
  // thinks it is: most often a cable, power or port problem.
  if (echoChecked && p.boardReply != std::string(1, command)) {
    ShowCableHint(p);
    return false;
  }
  return true;
}

}  // namespace zev
