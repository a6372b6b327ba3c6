#include "mach/erase_mach.h"

#include <string>

#include "console/board_waits.h"
#include "console/console.h"
#include "console/identify.h"
#include "link/protocol.h"
#include "mach/mach_dialogue.h"

namespace zev {

namespace {

constexpr int kEraseAttempts = 4;

}  // namespace

void EraseMach(Program& p) {
  TextScreen& s = p.screen();
  ShowTitleLine(p, " EFFACEMENT DU MACH130 ");

  for (int attemptsLeft = kEraseAttempts; attemptsLeft > 0; --attemptsLeft) {
    // The acknowledgement's value carries nothing; only its arrival counts.
    p.boardReply = std::string(1, protocol::kErase);
    SendAndAwaitReply(p, p.boardReply);
    if (p.boardReply.empty()) {
      ShowCableHint(p);
      return;
    }
    const std::string result = AwaitReply(p);
    if (result.empty()) {
      ShowCableHint(p);
      return;
    }
    if (result == std::string(1, protocol::kYes)) {
      ShowCentred(p, kMessageRow, "");
      s.SetColours(10, 0);
      ShowCentred(p, kMessageRow, "** Le MACH est EFFACE **");
      SuccessTune(p);
      PressAnyKey(p);
      return;
    }
  }
  ShowCentred(p, kMessageRow, "");
  ReportFault(p, " ** MACH NON EFFACABLE ** ");
}

}  // namespace zev
