/*
 * Leads the operator through programming the EPROM in EPR2: a reminder, the file choice, the run
 * itself and its outcome. The image is in memory before the engine first addresses the board.
 * During the run the engine reports through ProgrammingScreens, which only draws; afterwards
 * ShowFailure or ReportSuccess closes the dialogue. Failures that leave the board's state in doubt
 * throw ProgramExit, while the others handled here wait for a key and return.
 */
#include "eprom/program_epr2.h"

#include <string>

#include "chooser/pick_file.h"
#include "console/console.h"
#include "console/front_end.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "engine/eprom_blocks.h"
#include "engine/program_epr2.h"
#include "formats/text.h"
#include "platform/error_number.h"

namespace zev {

namespace {

using engine::EventKind;
using engine::FailureKind;

constexpr int kReminderRow = 8;
constexpr int kReminderColumn = 3;
constexpr int kMacDirectRow = 10;
constexpr int kMacAutonomousRow = 12;
constexpr int kMacInEpr1Row = 14;
constexpr int kBinRow = 16;
// The EPROM type and the block counter share this row. The type starts at column 4 and the counter
// at column 47, so the type's text has at most 43 columns before the counter overwrites it.
constexpr int kProgressRow = 5;
constexpr int kTypeColumn = 4;
constexpr int kProgressColumn = 47;
constexpr int kAlgorithmRow = 24;
constexpr int kAlgorithmColumn = 3;
// The rows cleared once the file is chosen: the picker's box and its notes.
constexpr int kClearedTop = 5;
constexpr int kClearedBottom = 22;

void ShowIntroduction(Program& p) {
  TextScreen& s = p.screen();
  ShowTitleLine(p, text::kEpr2Title);
  s.SetColours(colours::kPrompt);
  s.Locate(kReminderRow, kReminderColumn);
  s.Print(text::kReminder);
  s.SetColours(colours::kBright);
  ShowCentred(p, kMacDirectRow, text::kReminderMacDirect);
  ShowCentred(p, kMacAutonomousRow, text::kReminderMacAutonomous);
  ShowCentred(p, kMacInEpr1Row, text::kReminderMacInEpr1);
  ShowCentred(p, kBinRow, text::kReminderBin);
  // The reminder stays up until a key is pressed, and the work area is cleared so that the file
  // picker does not draw over it.
  PressAnyKey(p);
  ClearWorkArea(p);
}

// Overwrites the rows from first to last, both included, with spaces in the colours in force, so
// the caller sets those beforehand.
void BlankRows(Program& p, int first, int last) {
  TextScreen& s = p.screen();
  const std::string blank(TextScreen::kCols, ' ');
  for (int row = first; row <= last; ++row) {
    s.Locate(row, layout::kFirstColumn);
    s.Print(blank);
  }
}

class ProgrammingScreens : public ConsoleFrontEnd {
 public:
  using ConsoleFrontEnd::ConsoleFrontEnd;

 protected:
  void Draw(const engine::Event& event) override {
    TextScreen& s = p_.screen();
    switch (event.kind) {
      case EventKind::kEpromType:
        s.SetColours(colours::kSuccess);
        s.Locate(kProgressRow, kTypeColumn);
        s.PrintLine(std::string(text::kEpr2Type) + std::string(event.type->name));
        // The block and algorithm cases set no colours of their own; they rely on this one staying
        // in force after the type is drawn.
        s.SetColours(colours::kBright);
        break;
      case EventKind::kBlock:
        s.Locate(kProgressRow, kProgressColumn);
        s.PrintLine(std::string(text::kEpr2Progress) + NumberText(event.number) + "/" +
                    NumberText(event.total) + "       ");
        break;
      case EventKind::kAlgorithm:
        s.Locate(kAlgorithmRow, kAlgorithmColumn);
        s.PrintLine(std::string(text::kAlgorithm) + event.character);
        break;
      default:
        break;
    }
  }
};

// Returning from here takes the operator out of ProgramEpr2 normally; a throw of ProgramExit
// passes straight through it.
void ShowFailure(Program& p, const engine::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kInterrupted:
      // The two handshake waits have texts of their own.
      BlinkMessage(p, "");
      // An interruption at the very first command gets the framed text, and one at any later wait
      // gets the plain one.
      BlinkMessage(p, engine::InterruptedAtFirstCommand(failure) ? text::kInterruptionFramed
                                                                 : text::kInterruption);
      PressAnyKey(p);
      return;
    case FailureKind::kWrongEcho:
      // The board and the host no longer agree on where the dialogue stands;
      // nothing sensible can follow.
      throw ProgramExit(0);
    case FailureKind::kUnknownEpromType:
      ReportFault(p, text::kUnknownEpromType);
      return;
    case FailureKind::kNotBlank:
      // Unlike the blank check's screen, this one does not show the address held in the failure.
      ReportFault(p, text::kEpr2NotBlank);
      return;
    case FailureKind::kChecksumRefused:
      // Behind the progress line; the run cannot go on with an EPROM half
      // written from garbled data.
      p.screen().PrintLine(text::kEpr2DialogueFault);
      throw ProgramExit(0);
    case FailureKind::kBlockFailed:
      ShowCentred(p, layout::kMessageRow, "");
      ReportFault(p, text::kEpr2Failed);
      return;
    default:
      ToErrorHandler(failure);
  }
}

}  // namespace

void ProgramEpr2(Program& p) {
  ShowIntroduction(p);
  const std::string chosen = PickFile(p, "BIN", "MAC");
  // An empty name ends the dialogue before the engine has been called, so there is nothing to undo
  // on the board.
  if (chosen.empty()) return;
  p.screen().SetColours(colours::kPlain);
  BlankRows(p, kClearedTop, kClearedBottom);
  // The file first: a failure to read it must not leave the board waiting
  // for blocks that never come.
  const std::string image = engine::ReadEpromImage(*p.io.files.OpenRead(chosen));
  ProgrammingScreens screens(p);
  const auto result = engine::ProgramEpr2(p.board, image, screens);
  if (!result.Ok()) {
    ShowFailure(p, result.Error());
    return;
  }
  ReportSuccess(p, text::kEpr2Done);
}

}  // namespace zev
