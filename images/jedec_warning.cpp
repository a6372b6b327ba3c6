#include "images/jedec_warning.h"

#include <algorithm>
#include <string>

#include "console/console.h"

namespace zev {

namespace {

constexpr int kHeadingRow = 6;
constexpr int kFirstCheckRow = 9;
constexpr int kCheckCol = 5;
constexpr ColourPair kHeadingColours{14, 4};
constexpr ColourPair kNameColours{14, 0};
constexpr ColourPair kValueColours{15, 0};
constexpr ColourPair kQuestionColours{12, 0};
constexpr std::size_t kValueWidth = 12;

constexpr std::string_view kHeading = " ** FICHIER JEDEC NON CONFORME ** ";
constexpr std::string_view kQuestion = " CONTINUER QUAND MEME ? (O/N) ";

// The check's name as the operator reads it, the word for the value worked
// out and the word for a value the file does not give; a check without
// values to show has none.
struct Wording {
  std::string_view name;
  std::string_view computed = {};
  std::string_view none = {};
};

Wording WordingOf(JedecCheckKind kind) {
  switch (kind) {
    case JedecCheckKind::kFrame:
      return {"TRAME STX ... ETX INCOMPLETE"};
    case JedecCheckKind::kTransmissionChecksum:
      return {"SOMME DE TRANSMISSION", "calculée", "aucune"};
    case JedecCheckKind::kFuseChecksum:
      return {"SOMME DES FUSIBLES (C)", "calculée", "aucune"};
    case JedecCheckKind::kFuseCount:
      return {"NOMBRE DE FUSIBLES (QF)", "attendu", "aucun"};
    case JedecCheckKind::kDevice:
      return {"COMPOSANT", "carte", "aucun"};
    case JedecCheckKind::kFuseLines:
      return {"LIGNES DE FUSIBLES (L) HORS DE LEUR PLACE"};
  }
  return {"?"};
}

// The values shown are sums, counts and device names, which have no blank;
// what the checks say in words instead (a sum without a frame to take it
// over) cannot be worked out.
std::string Value(const std::string& value, const Wording& wording) {
  if (value == kJedecNotGiven) return std::string(wording.none);
  if (value.find(' ') != std::string::npos) return "impossible";
  return value.substr(0, std::min(value.size(), kValueWidth));
}

void ShowCheck(Program& p, int row, const JedecCheck& check) {
  TextScreen& s = p.screen();
  const Wording wording = WordingOf(check.kind);
  s.SetColours(kNameColours);
  s.Locate(row, kCheckCol);
  s.Print(wording.name);
  if (wording.computed.empty()) return;
  s.SetColours(kValueColours);
  s.Print(" : dans le fichier " + Value(check.fileSays, wording) + ", " +
          std::string(wording.computed) + " " + Value(check.computed, wording));
}

}  // namespace

bool ConfirmDespiteFailedChecks(Program& p, const std::vector<JedecCheck>& checks) {
  ClearWorkArea(p);
  p.screen().SetColours(kHeadingColours);
  ShowCentred(p, kHeadingRow, kHeading);
  int row = kFirstCheckRow;
  for (const JedecCheck& check : checks) {
    if (check.passed) continue;
    ShowCheck(p, row, check);
    row += 2;
  }
  ErrorBeep(p);
  p.screen().SetColours(kQuestionColours);
  ShowCentred(p, kPromptRow, kQuestion);
  for (;;) {
    const std::string key = ReadKeyUpper(p);
    if (key == "O" || key == "N" || key == "\x1B") {
      ShowCentred(p, kPromptRow, "");
      ClearWorkArea(p);
      return key == "O";
    }
  }
}

}  // namespace zev
