#include "mach/program_mach.h"

#include <memory>
#include <string>

#include "chooser/pick_file.h"
#include "console/console.h"
#include "console/front_end.h"
#include "console/identify.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "engine/program_mach.h"
#include "formats/mac_loader.h"
#include "formats/text.h"
#include "platform/error_number.h"

namespace zev {

namespace {

using engine::EventKind;
using engine::FailureKind;
using engine::Step;

constexpr int kViewTop = 4;
constexpr int kViewBottom = 22;
constexpr int kProgressRow = 15;
constexpr int kBlocksColumn = 31;
constexpr int kBlockNumberColumn = 44;
constexpr int kValuesColumn = 29;
constexpr int kValueNumberColumn = 42;
constexpr int kControlBlankedRow = 5;
constexpr int kDoneBlankedRow = 14;
constexpr int kChecksumColumn = 32;

// False when the file is not an image for this board; nothing has been sent.
bool LoadImage(Program& p, const std::string& name, MachImageTable& table) {
  const std::unique_ptr<InputFile> file = p.io.files.OpenRead(name);
  if (!LoadMac(*file, p.boardModel, table)) {
    p.screen().Clear();
    p.screen().SetColours(colours::kNotice);
    ShowCentred(p, layout::kMessageRow, text::kWrongFileVersion);
    PressAnyKey(p);
    return false;
  }
  return true;
}

class ProgrammingScreens : public ConsoleFrontEnd {
 public:
  explicit ProgrammingScreens(Program& p) : ConsoleFrontEnd(p) {}

 protected:
  void Draw(const engine::Event& event) override {
    TextScreen& s = p_.screen();
    switch (event.kind) {
      case EventKind::kEraseAttemptFailed:
        // Where the reply's wait left the cursor, just below the message row.
        s.Print(text::kEraseRetry);
        break;
      case EventKind::kSwitchReminder:
        BlinkMessage(p_, text::kSwitchReminder);
        ErrorBeep(p_);
        break;
      case EventKind::kGoAhead:
        ReplaceMessage(p_, colours::kNotice, text::kProgrammingStarts);
        break;
      case EventKind::kTransferStarted:
        s.SetColours(colours::kDialogTitle);
        s.Locate(kProgressRow, kBlocksColumn);
        s.PrintLine(text::kTransferLead);
        break;
      case EventKind::kBlock:
        // "/61 " stays as it is for a 62nd block.
        s.Locate(kProgressRow, kBlockNumberColumn);
        s.PrintLine(RightAligned(event.number, 2) + std::string(text::kBlocksOf));
        break;
      case EventKind::kVerificationStarted:
        ShowCentred(p_, kControlBlankedRow, "");
        ReplaceMessage(p_, colours::kNotice, text::kControl);
        break;
      case EventKind::kReadBackStarted:
        ShowCentred(p_, kProgressRow, "");
        ReplaceMessage(p_, colours::kNotice, text::kControl);
        s.SetColours(colours::kDialogTitle);
        s.Locate(kProgressRow, kValuesColumn);
        s.PrintLine(text::kTransferLead);
        break;
      case EventKind::kVerifying:
        // A 131 board's counter starts at 0, a 130 board's at 1.
        s.Locate(kProgressRow, kValueNumberColumn);
        s.PrintLine(RightAligned(event.number + (p_.boardModel == BoardModel::k131 ? 0 : 1), 4) +
                    std::string(text::kValuesOf));
        break;
      case EventKind::kReadBackDone:
        ShowCentred(p_, kProgressRow, "");
        break;
      default:
        break;
    }
  }
};

void ShowInterruption(Program& p) {
  BlinkMessage(p, text::kInterruption);
  PressAnyKey(p);
}

void ShowFailure(Program& p, const engine::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kInterrupted:
      if (failure.step == Step::kEraseWait) throw ProgramExit(0);
      // A key in the switch wait or between two values read back: no message.
      if (failure.step == Step::kSwitchWait || failure.step == Step::kVerification) return;
      ShowInterruption(p);
      return;
    case FailureKind::kWrongEcho:
      // Most often a cable, power or port problem.
      ShowCableHint(p);
      return;
    case FailureKind::kChecksumRefused:
      ReportFault(p, text::kMachDialogueFault);
      return;
    case FailureKind::kDialogueProblem:
      // Nothing tells what state the board is in now: the operator reads the
      // message before the run gives up.
      ReplaceMessage(p, colours::kBright, text::kMachDialogueProblem);
      ErrorBeep(p);
      PressAnyKey(p);
      return;
    case FailureKind::kVerificationMismatch:
      ReportFault(p, text::kMachProgFault);
      return;
    case FailureKind::kFinalChecksumDiffers:
      // The device cannot be trusted, and the operator must hear so.
      ReportFault(p, text::kMachChecksumFault);
      return;
    default:
      ToErrorHandler(failure);
  }
}

}  // namespace

void ProgramMach(Program& p) {
  TextScreen& s = p.screen();
  ShowTitleLine(p, text::kMachTitle);

  const std::string chosen = PickFile(p, "MAC", "");
  if (chosen.empty()) return;
  s.SetViewBand(kViewTop, kViewBottom);
  s.Clear();
  s.ResetViewBand();

  // The board, not the file, decides the variant.
  ReplaceMessage(p, colours::kNotice, text::kReadingFile);
  const auto image = std::make_unique<MachImageTable>();
  if (!LoadImage(p, chosen, *image)) return;

  ProgrammingScreens screens(p);
  const auto result = engine::ProgramMach(p.board, *image, p.boardModel, p.machProtection, screens);
  if (!result.Ok()) {
    ShowFailure(p, result.Error());
    return;
  }
  ShowCentred(p, kDoneBlankedRow, "");
  s.SetColours(colours::kMachDone);
  ShowCentred(p, layout::kMessageRow, text::kMachDone);
  s.SetColours(colours::kPlain);
  s.Locate(kProgressRow, kChecksumColumn);
  s.Print(std::string(text::kMachChecksumLead) + result.Value().checksum + " ");
  SuccessTune(p);
  PressAnyKey(p);
}

}  // namespace zev
