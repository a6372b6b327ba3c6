#include "images/convert_jedec.h"

#include <cstdint>
#include <string>
#include <vector>

#include "chooser/pick_file.h"
#include "console/console.h"
#include "images/jedec.h"
#include "images/jedec_image.h"
#include "images/jedec_warning.h"

namespace zev {

namespace {

// The conversion takes milliseconds and returns without a key: without a
// pause the title would replace the saved name before the terminal, drawn
// only while the program waits, ever showed it.
constexpr Micros kSavedScreenTime = kMicrosPerSecond;

void ShowStage(Program& p, std::string_view stage) {
  ShowCentred(p, kMessageRow, "");
  ShowCentred(p, kMessageRow, stage);
}

void ShowConversionTexts(Program& p, const std::string& imageName) {
  TextScreen& s = p.screen();
  s.SetColours(15, 0);
  s.Locate(kMessageRow, 25);
  s.Print(" CONVERSION EN COURS ...");
  s.SetColours(10, 0);
  s.Locate(15, 12);
  s.Print("Création d'un fichier à mettre dans l'eprom 27C128");
  s.Locate(16, 12);
  s.Print("  pour programmer le MACH130/131 en mode AUTONOME");
  s.Locate(18, 20);
  s.Print("  Nom du fichier créer ");
  s.SetColours(13, 0);
  s.Print(imageName);
}

}  // namespace

void ConvertJedec(Program& p) {
  p.messageColours = {7, 1};
  ShowTitleLine(p, " CONVERSION FICHIER JED -> BIN ");

  const std::string chosen = PickFile(p, "JED", "");
  if (chosen.empty()) return;
  const std::string imageName = ConvertedImageName(chosen);

  ClearWorkArea(p);
  auto jedec = p.io.files.OpenRead(chosen);
  // Nothing reaches the image's name before the commit, so a failure on the
  // way leaves an older image of that name as it was.
  auto image = p.io.files.Create(imageName);
  ShowConversionTexts(p, imageName);

  ShowStage(p, " ** LECTURE ** ");
  const std::string text = ReadJedecText(*jedec);
  jedec.reset();

  ShowStage(p, " ** ANALYSE ** ");
  std::vector<std::uint16_t> converted(kConvertedCellCount);
  const ConvertedCells cells(converted);
  AnalyseFuses(FuseLinesOf(text), cells);
  // A wrong or damaged file would otherwise reach a device with nothing said:
  // the read-back verification only proves that the device holds the image.
  if (const auto checks = CheckJedec(text, p.IsBoard131()); !AllChecksPassed(checks)) {
    if (!ConfirmDespiteFailedChecks(p, checks)) return;
    // The warning took the work area: the conversion's screen as it stood.
    ShowConversionTexts(p, imageName);
    ShowStage(p, " ** ANALYSE ** ");
  }

  ShowCentred(p, kMessageRow, " ** SAUVEGARDE ** ");
  image->Write(ConvertedMacFile(cells, p.IsBoard131(), p.machProtection));
  image->Commit();
  if (p.IsBoard131()) SuccessTune(p);
  HoldScreen(p, kSavedScreenTime);
}

}  // namespace zev
