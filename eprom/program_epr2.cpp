#include "eprom/program_epr2.h"

#include <string>

#include "chooser/pick_file.h"
#include "console/board_waits.h"
#include "console/console.h"
#include "device/eprom_types.h"
#include "eprom/eprom_block.h"
#include "link/protocol.h"
#include "platform/error_number.h"

namespace zev {

namespace {

enum class BlockResult { kProgrammed, kFinished, kFailed };

void ShowIntroduction(Program& p) {
  TextScreen& s = p.screen();
  ShowTitleLine(p, " PROGRAMMATION EPROM 2 ");
  s.SetColours(12, 0);
  s.Locate(8, 3);
  s.Print("RAPPEL:");
  s.SetColours(15, 0);
  ShowCentred(p, 10, "Les <fichier.MAC> sont utilisés pour programmer les MACH130 directement.");
  ShowCentred(p, 12, " ou pour programmer un MACH130 en mode AUTONOME avec une EPROM.");
  ShowCentred(p, 14,
              "Dans ce cas l'EPROM contenant le <fichier.MAC> est située dans le support EPR1");
  ShowCentred(p, 16, "Les <fichier.BIN> sont utilisés pour programmer les EPROMS");
  PressAnyKey(p);
  ClearWorkArea(p);
}

void BlankRows(Program& p, int first, int last) {
  TextScreen& s = p.screen();
  const std::string blank(TextScreen::kCols, ' ');
  for (int row = first; row <= last; ++row) {
    s.Locate(row, 1);
    s.Print(blank);
  }
}

// Sends one handshake command; false when a key abandoned the wait. The two
// interruption texts differ on the screen, so each caller names its own.
bool Handshake(Program& p, char command, std::string_view interruption) {
  p.boardReply = std::string(1, command);
  SendAndAwaitReply(p, p.boardReply);
  if (p.boardReply.empty()) {
    BlinkMessage(p, "");
    BlinkMessage(p, interruption);
    PressAnyKey(p);
    return false;
  }
  // Any other echo means the board and the host no longer agree on where the
  // dialogue stands; nothing sensible can follow.
  if (p.boardReply != std::string(1, command)) throw ProgramExit(0);
  return true;
}

void ShowProgress(Program& p) {
  TextScreen& s = p.screen();
  s.Locate(5, 47);
  s.PrintLine("PROGRAMMATION " + NumberText(p.blockNumber) + "/" + NumberText(p.blockTotal) +
              "       ");
}

void ShowAlgorithm(Program& p, char algorithm) {
  TextScreen& s = p.screen();
  s.Locate(24, 3);
  s.PrintLine(std::string("ALGO:") + algorithm);
}

// The board's answers after a block was accepted, up to the one that says
// what comes next.
BlockResult ProgrammingResultLoop(Program& p) {
  for (;;) {
    const char reply = ReadExact(p, 1).front();
    switch (reply) {
      case protocol::kNextBlock:
        return BlockResult::kProgrammed;
      case protocol::kYes:
        return BlockResult::kFinished;
      case protocol::kAlgorithm2:
      case protocol::kAlgorithm3:
        ShowAlgorithm(p, reply);
        break;
      case protocol::kWrongSwitch:
        ShowAlgorithm(p, reply);
        return BlockResult::kFailed;
      default:
        break;
    }
  }
}

void SuccessEnd(Program& p) { ReportSuccess(p, " ** PROGRAMMATION OK  ** "); }

void FailureEnd(Program& p) {
  ShowCentred(p, kMessageRow, "");
  ReportFault(p, " ** DEFAUT PROGRAMMATION ** ");
}

}  // namespace

void ProgramEpr2(Program& p) {
  ShowIntroduction(p);
  PickFile(p, "BIN", "MAC");
  if (p.chosenFile.empty()) return;
  p.screen().SetColours(7, 0);
  BlankRows(p, 5, 22);
  // The file first: a failure to read it must not leave the board waiting
  // for blocks that never come.
  const std::string image = ReadEpromImage(*p.io.files.OpenRead(p.chosenFile));

  if (!Handshake(p, protocol::kProgram, " DEMANDE D'INTERRUPTION ")) return;
  if (!Handshake(p, protocol::kProgramEpr2, "DEMANDE D'INTERRUPTION")) return;

  const EpromType* type = FindEpromType(ReadExact(p, 1).front());
  if (!type) {
    // A type the host does not know gives no block count to program; the
    // board's remaining characters are discarded on the way back to the menu.
    ReportFault(p, " ** TYPE D'EPROM INCONNU ** ");
    return;
  }
  p.epromBlockCount = type->ProgramBlocks();
  p.epromTypeName = std::string(type->name);
  TextScreen& s = p.screen();
  s.SetColours(10, 0);
  s.Locate(5, 4);
  s.PrintLine("    TYPE EPROM: " + p.epromTypeName);
  s.SetColours(15, 0);

  if (ReadExact(p, 1) != std::string(1, protocol::kYes)) {
    ReportFault(p, " ** EPROM NON VIERGE ** ");
    return;
  }
  ReadExact(p, 1);  // the board's last word before the blocks carries nothing

  p.blockTotal = p.epromBlockCount;
  for (p.blockNumber = 1; p.blockNumber <= p.blockTotal;) {
    const std::string block = EpromBlock(image, p.blockNumber);
    ShowProgress(p);
    SendBytes(p, block);
    const std::string expected = BlockChecksum(block);
    if (ReadExact(p, protocol::kChecksumLength) != expected) {
      // The block did not arrive as sent; the board is told, and the run
      // cannot go on with an EPROM half written from garbled data.
      SendBytes(p, std::string(1, protocol::kChecksumBad));
      s.PrintLine("DEFAUT de DIALOGUE ");
      throw ProgramExit(0);
    }
    SendBytes(p, std::string(1, protocol::kChecksumGood));
    switch (ProgrammingResultLoop(p)) {
      case BlockResult::kProgrammed:
        ++p.blockNumber;
        break;
      case BlockResult::kFinished:
        SuccessEnd(p);
        return;
      case BlockResult::kFailed:
        FailureEnd(p);
        return;
    }
  }
  SuccessEnd(p);
}

}  // namespace zev
