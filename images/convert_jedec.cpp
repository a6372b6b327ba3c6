#include "images/convert_jedec.h"

#include <string>

#include "chooser/pick_file.h"
#include "console/console.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "formats/jedec.h"
#include "formats/jedec_conversion.h"
#include "formats/jedec_image.h"
#include "images/jedec_warning.h"

namespace zev {

namespace {

// The conversion takes milliseconds and returns without a key: without a
// pause the title would replace the saved name before the terminal, drawn
// only while the program waits, ever showed it.
constexpr Micros kSavedScreenTime = kMicrosPerSecond;

constexpr int kConvertingColumn = 25;
constexpr int kForEpromRow = 15;
constexpr int kForAutonomousRow = 16;
constexpr int kNoteColumn = 12;
constexpr int kFileRow = 18;
constexpr int kFileColumn = 20;

void ShowConversionTexts(Program& p, const std::string& imageName) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kBright);
  s.Locate(layout::kMessageRow, kConvertingColumn);
  s.Print(text::kConverting);
  s.SetColours(colours::kSuccess);
  s.Locate(kForEpromRow, kNoteColumn);
  s.Print(text::kConversionForEprom);
  s.Locate(kForAutonomousRow, kNoteColumn);
  s.Print(text::kConversionForAutonomous);
  s.Locate(kFileRow, kFileColumn);
  s.Print(text::kConversionFileLead);
  s.SetColours(colours::kFileName);
  s.Print(imageName);
}

}  // namespace

void ConvertJedec(Program& p) {
  p.messageColours = colours::kConversionMessages;
  ShowTitleLine(p, text::kConversionTitle);

  const std::string chosen = PickFile(p, "JED", "");
  if (chosen.empty()) return;
  const std::string imageName = ConvertedImageName(chosen);

  ClearWorkArea(p);
  auto jedec = p.io.files.OpenRead(chosen);
  // Nothing reaches the image's name before the commit, so a failure on the
  // way leaves an older image of that name as it was.
  auto image = p.io.files.Create(imageName);
  ShowConversionTexts(p, imageName);

  ReplaceMessage(p, colours::kBright, text::kStageReading);
  const std::string text = ReadJedecText(*jedec);
  jedec.reset();

  ReplaceMessage(p, colours::kBright, text::kStageAnalysing);
  const JedecConversion conversion = ConvertJedec(text, p.boardModel, p.machProtection);
  // A wrong or damaged file would otherwise reach a device with nothing said:
  // the read-back verification only proves that the device holds the image.
  if (!AllChecksPassed(conversion.checks)) {
    if (!ConfirmDespiteFailedChecks(p, conversion.checks)) return;
    // The warning took the work area: the conversion's screen as it stood.
    ShowConversionTexts(p, imageName);
    ReplaceMessage(p, colours::kBright, text::kStageAnalysing);
  }

  ShowCentred(p, layout::kMessageRow, text::kStageSaving);
  image->Write(conversion.mac);
  image->Commit();
  if (p.boardModel == BoardModel::k131) SuccessTune(p);
  HoldScreen(p, kSavedScreenTime);
}

}  // namespace zev
