#include "images/read_device.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/front_end.h"
#include "console/identify.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "device/mach_geometry.h"
#include "engine/checksum.h"
#include "engine/read_device.h"
#include "formats/mac_layout.h"
#include "formats/text.h"
#include "images/name_entry.h"
#include "platform/cp437.h"
#include "platform/error_number.h"

namespace zev {

namespace {

using engine::Device;
using engine::EventKind;
using engine::FailureKind;

constexpr int kQuestionRow = 10;
constexpr int kLimitRow = 14;
constexpr int kClearedColumns = 75;
constexpr int kTypeRow = 5;
constexpr int kTypeColumn = 3;
constexpr int kProgressRow = 14;
constexpr int kProgressColumn = 41;
constexpr int kEpromChecksumRow = 14;
constexpr int kMachChecksumRow = 18;
constexpr int kMachBlankedRow = 16;
constexpr int kAutonomousRow = 11;
constexpr int kAutonomousNameRow = 13;
constexpr int kAutonomousNameColumn = 8;
constexpr int kAutonomousBeforeRow = 15;
// The two sums of a reading the line changed, above the question.
constexpr int kSumsRow = layout::kPromptRow - 1;
// The answers to the question: O keeps the reading, N or Esc the older file.
constexpr std::string_view kKeep = "O";
constexpr std::string_view kDrop = "N";
constexpr std::string_view kEscape = "\x1B";

void Blank(Program& p, int row, int lastColumn) {
  p.screen().Locate(row, layout::kFirstColumn);
  p.screen().Print(std::string(static_cast<std::size_t>(lastColumn), ' '));
}

// The title, the name entry and the saving banner; the empty text when the
// operator gave no name.
std::string AskName(Program& p, Device device) {
  TextScreen& s = p.screen();
  const bool mach = device == Device::kMach;
  ShowTitleLine(p, device == Device::kEpr1   ? text::kReadTitleEpr1
                   : device == Device::kEpr2 ? text::kReadTitleEpr2
                                             : text::kReadTitleMach);
  s.SetColours(colours::kDialogTitle);
  ShowCentred(p, kQuestionRow, mach ? text::kAskMacName : text::kAskBinName);
  s.SetColours(colours::kNotice);
  ShowCentred(p, layout::kNameRow, std::string(kNameDots, '.'));
  s.SetColours(colours::kPlain);
  ShowCentred(p, kLimitRow, text::kNameLimit);

  const std::string typed = EnterFileName(p);
  if (typed.empty()) return {};
  std::string name = ImageFileName(typed, mach ? ".MAC" : ".BIN");
  s.SetColours(colours::kNameCleared);
  for (int row : {kQuestionRow, layout::kNameRow, kLimitRow}) Blank(p, row, kClearedColumns);
  s.SetColours(colours::kSaving);
  ShowCentred(p, kQuestionRow, std::string(text::kSavingLead) + name + " ");
  return name;
}

// The reading's screens: the type, the progress, each block into the file.
class ReadingScreens : public ConsoleFrontEnd {
 public:
  ReadingScreens(Program& p, OutputFile& file, bool mach)
      : ConsoleFrontEnd(p), file_(file), mach_(mach) {}

 protected:
  void Draw(const engine::Event& event) override {
    TextScreen& s = p_.screen();
    switch (event.kind) {
      case EventKind::kEpromType:
        s.SetColours(colours::kSuccess);
        s.Locate(kTypeRow, kTypeColumn);
        s.Print(std::string(text::kReadType) + std::string(event.type->name));
        s.SetColours(colours::kPlain);
        ShowCentred(p_, kProgressRow,
                    std::string(text::kReadProgressEprom) + NumberText(event.type->ReadBlocks()));
        break;
      case EventKind::kBlock:
        s.Locate(kProgressRow, kProgressColumn);
        s.Print(RightAligned(event.number, 3));
        break;
      case EventKind::kBlockData:
        file_.Write(event.bytes);
        break;
      case EventKind::kTransferStarted:
        ShowCentred(p_, kProgressRow, text::kReadProgressMach);
        break;
      case EventKind::kValue:
        s.Locate(kProgressRow, kProgressColumn);
        s.Print(RightAligned(event.number, 4));
        break;
      case EventKind::kChecksumAwaited:
        ShowCentred(p_, mach_ ? kMachBlankedRow : kEpromChecksumRow, "");
        s.SetColours(colours::kNotice);
        break;
      default:
        break;
    }
  }

 private:
  OutputFile& file_;
  bool mach_;
};

// The ways a reading ends early that have a screen of their own.
void ShowFailure(Program& p, const engine::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kInterrupted:
      if (failure.endsProgram) {
        p.screen().Clear();
        throw ProgramExit(0);
      }
      ShowCableHint(p);
      return;
    case FailureKind::kWrongSwitch:
      BlinkMessage(p, text::kReadSwitchWrong);
      ErrorBeep(p);
      p.screen().SetColours(colours::kPlain);
      PressAnyKey(p);
      return;
    case FailureKind::kUnknownEpromType:
      ReportFault(p, text::kUnknownEpromType);
      return;
    case FailureKind::kValueOutOfRange:
      ReportFault(p, text::kMachValueBad);
      return;
    default:
      ToErrorHandler(failure);
  }
}

// The board's checksum is a sum of the bytes it sent: another sum of the
// bytes received means the line changed, lost or added some. The operator
// decides, over the screen as it stands, whether the file is kept; the
// screen is then as it was. True for O, false for N or Esc.
bool KeepDespiteChecksum(Program& p, const std::string& board, const std::string& own) {
  if (engine::SameReadingChecksum(board, own)) return true;
  const TextScreen before = p.screen();
  ErrorBeep(p);
  p.screen().SetColours(colours::kWarningHeading);
  ShowCentred(p, kSumsRow,
              std::string(text::kBoardChecksumLead) + Cp437ToUtf8(board) +
                  std::string(text::kDataChecksumLead) + own + " ");
  p.screen().SetColours(colours::kPrompt);
  ShowCentred(p, layout::kPromptRow, text::kKeepFileQuestion);
  for (;;) {
    const std::string key = ReadKeyUpper(p);
    if (key == kKeep || key == kDrop || key == kEscape) {
      p.screen() = before;
      return key == kKeep;
    }
  }
}

// The way a reading ends early, once the unfinished file is gone: its
// prompt may stand for long.
void EndEarly(Program& p, std::unique_ptr<OutputFile>& file, const engine::Failure& failure) {
  file.reset();
  ShowFailure(p, failure);
}

void ReadEprom(Program& p, Device device, std::unique_ptr<OutputFile> file) {
  ReadingScreens screens(p, *file, false);
  const auto result = engine::ReadEprom(
      p.board, device == Device::kEpr2 ? engine::Socket::kEpr2 : engine::Socket::kEpr1, screens);
  if (!result.Ok()) return EndEarly(p, file, result.Error());
  const engine::EpromReading& reading = result.Value();
  ShowCentred(p, kEpromChecksumRow,
              std::string(text::kChecksumLead) + Cp437ToUtf8(reading.checksum));
  if (!KeepDespiteChecksum(p, reading.checksum, reading.dataChecksum)) return;
  file->Commit();
  PressAnyKey(p);
  p.screen().Clear();
}

void ReadMach(Program& p, const std::string& name, std::unique_ptr<OutputFile> file) {
  TextScreen& s = p.screen();
  ReadingScreens screens(p, *file, true);
  const auto result = engine::ReadMach(p.board, screens);
  if (!result.Ok()) return EndEarly(p, file, result.Error());
  const engine::MachReading& reading = result.Value();
  ShowCentred(p, kMachChecksumRow,
              std::string(text::kChecksumLead) + Cp437ToUtf8(reading.checksum));

  ShowCentred(p, kQuestionRow, "");
  ShowCentred(p, kProgressRow, "");
  s.SetColours(colours::kBright);
  ShowCentred(p, kAutonomousRow, text::kAutonomousFile);
  s.Locate(kAutonomousNameRow, kAutonomousNameColumn);
  s.Print(text::kAutonomousFileLead);
  s.SetColours(colours::kFileName);
  s.Print(name);
  s.SetColours(colours::kBright);
  s.PrintLine(text::kAutonomousFileWhere);
  ShowCentred(p, kAutonomousBeforeRow, text::kAutonomousFileBefore);

  if (!KeepDespiteChecksum(p, reading.checksum, reading.dataChecksum)) return;
  // The board, not the device, decides the layout.
  file->Write(MacFileOfReading(reading.values, p.boardModel, p.machProtection));
  file->Commit();
  PressAnyKey(p);
}

}  // namespace

void ReadDevice(Program& p, Device device) {
  const std::string name = AskName(p, device);
  if (name.empty()) return;
  // Created before anything is sent, so a name or a file the directory
  // refuses stops the operation at once; the data lands under the name only
  // when complete.
  std::unique_ptr<OutputFile> file = p.io.files.Create(name);
  if (device == Device::kMach) {
    ReadMach(p, name, std::move(file));
  } else {
    ReadEprom(p, device, std::move(file));
  }
}

}  // namespace zev
