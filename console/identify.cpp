#include "console/identify.h"

#include "console/board_waits.h"
#include "console/console.h"
#include "link/protocol.h"

namespace zev {

void ShowCableHint(Program& p) {
  TextScreen& s = p.screen();
  BlinkMessage(p, "");
  BlinkMessage(p, "DEMANDE D'INTERRUPTION");
  s.Locate(14, 8);
  s.PrintLine("VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET");
  PressAnyKey(p);
  BlinkMessage(p, "");
  s.Locate(14, 8);
  s.PrintLine(std::string(68, ' '));
}

void IdentifyBoard(Program& p) {
  FlushReceiveBuffer(p);
  p.boardReply = std::string(1, protocol::kIdentify);
  SendAndAwaitReply(p, p.boardReply);
  if (p.boardReply.empty()) {
    ShowCableHint(p);
    p.boardReply = "N";
    return;
  }
  BlinkMessage(p, "ATTENTE REPONSE");
  if (!WaitForBytes(p, protocol::kIdentityLength)) {
    ShowCableHint(p);
    p.boardReply = "N";
    return;
  }
  std::string identity = ReadExact(p, protocol::kIdentityLength);
  // A 131 board shows itself as a 130 on the title line; only the variant
  // flag remembers the difference.
  if (identity == protocol::kIdentity131) {
    identity = protocol::kIdentity130;
    p.boardVersion = "V2.00";
  }
  TextScreen& s = p.screen();
  s.SetColours(11, 7);
  s.Locate(25, 3);
  s.PrintBytes(identity);
  if (ReadExact(p, 1)[0] == protocol::kWrongSwitch) {
    BlinkMessage(p, " ** ERREUR DE POSITION DES MINI-INTERRUPTEURS DE LA CARTE ** ");
    ErrorBeep(p);
    PressAnyKey(p);
    p.boardReply = "N";
    return;
  }
  p.boardReply = "O";
}

}  // namespace zev
