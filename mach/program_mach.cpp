#include "mach/program_mach.h"

#include <memory>
#include <optional>

#include "chooser/pick_file.h"
#include "console/board_waits.h"
#include "console/console.h"
#include "link/protocol.h"
#include "mach/mac_loader.h"
#include "mach/mach_dialogue.h"
#include "mach/mach_transfer.h"
#include "platform/error_number.h"

namespace zev {

namespace {

// The switch reminder shows while more than 2 and at most 3 seconds have
// passed since the erase ended.
constexpr Micros kReminderAfter = 2 * kMicrosPerSecond;
constexpr Micros kReminderUntil = 3 * kMicrosPerSecond;

void ShowMessage(Program& p, std::string_view text) {
  ShowCentred(p, kMessageRow, "");
  p.screen().SetColours(14, 0);
  ShowCentred(p, kMessageRow, text);
}

// False when the file is not an image for this board; nothing has been sent.
bool LoadImage(Program& p, bool board131) {
  const std::unique_ptr<InputFile> file = p.io.files.OpenRead(p.chosenFile);
  if (!MacHeaderAccepted(file->Read(kMacHeaderLength), board131)) {
    p.screen().Clear();
    p.screen().SetColours(14, 0);
    ShowCentred(p, kMessageRow, " VERSION DE FICHIER NON CONFORME ");
    PressAnyKey(p);
    return false;
  }
  LoadMacBody(*file, board131, p.machImageTable);
  return true;
}

// The board reports each failed erase attempt with "N"; any other reply
// ends the erase.
void AwaitErase(Program& p) {
  for (;;) {
    const std::string reply = AwaitReply(p);
    if (PollKey(p)) throw ProgramExit(0);
    if (reply != std::string(1, protocol::kNo)) return;
    // Where AwaitReply left the cursor, just below the message row.
    p.screen().Print(" ESSAIS EFFACEMENT ");
  }
}

// Waits for the board's first byte after the erase, reminding the operator
// of the switch during the third second. False when a key ended the wait.
bool AwaitSwitch(Program& p) {
  // The monotonic clock, not the time of day: the time of day wraps at
  // midnight, and a wait that spans it would never see its window.
  const Micros start = p.io.clock.Now();
  while (BytesWaiting(p) == 0) {
    if (PollKey(p)) return false;
    const Micros elapsed = p.io.clock.Now() - start;
    std::optional<Micros> boundary;
    if (elapsed <= kReminderAfter) {
      boundary = start + kReminderAfter + 1;
    } else if (elapsed <= kReminderUntil) {
      BlinkMessage(p, "POSITION INTERRUPTEUR");
      ErrorBeep(p);
      boundary = start + kReminderUntil + 1;
    }
    p.io.waiter.Wait({.bytes = 1, .key = true}, boundary);
  }
  return true;
}

}  // namespace

void ProgramMach(Program& p) {
  TextScreen& s = p.screen();
  ShowTitleLine(p, " PROGRAMMATEUR DE MACH130 ");

  PickFile(p, "MAC", "");
  if (p.chosenFile.empty()) return;
  s.SetViewBand(4, 22);
  s.Clear();
  s.ResetViewBand();

  // The board, not the file, decides the variant.
  const bool board131 = p.IsBoard131();
  ShowMessage(p, "** LECTURE FICHIER **");
  if (!LoadImage(p, board131)) return;

  if (!MachCommandAccepted(p, protocol::kProgram, true)) return;
  const bool protect = board131 && p.machProtection == "OUI";
  // A 131 board answers the second command with whatever it likes.
  if (!MachCommandAccepted(p, protect ? protocol::kProgramMachProtected : protocol::kProgramMach,
                           !board131)) {
    return;
  }
  AwaitErase(p);
  if (!AwaitSwitch(p)) return;
  // Whatever the board sends is its go-ahead.
  if (AwaitReply(p).empty()) {
    ShowInterruption(p);
    return;
  }
  ShowMessage(p, "** DEBUT PROGRAMMATION **");
  TransferAndVerifyMach(p);
}

}  // namespace zev
