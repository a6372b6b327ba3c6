#include "images/jedec_warning.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"

namespace zev {

namespace {

constexpr int kHeadingRow = 6;
constexpr int kFirstCheckRow = 9;
constexpr int kCheckCol = 5;
constexpr std::size_t kValueWidth = 12;
// "COMPOSANT : dans le fichier " and ", carte MACH131" leave this much of the row.
constexpr std::size_t kNameWidth = 32;
// The answers to the question: O goes on, N or Esc gives up.
constexpr std::string_view kGoOn = "O";
constexpr std::string_view kGiveUp = "N";
constexpr std::string_view kEscape = "\x1B";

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
      return {text::kCheckFrame};
    case JedecCheckKind::kTransmissionChecksum:
      return {text::kCheckTransmissionSum, text::kComputed, text::kNoneFeminine};
    case JedecCheckKind::kFuseChecksum:
      return {text::kCheckFuseSum, text::kComputed, text::kNoneFeminine};
    case JedecCheckKind::kFuseCount:
      return {text::kCheckFuseCount, text::kExpected, text::kNoneMasculine};
    case JedecCheckKind::kDevice:
      return {text::kCheckDevice, text::kOfTheBoard, text::kNoneMasculine};
    case JedecCheckKind::kFuseLines:
      return {text::kCheckFuseLines};
  }
  return {"?"};
}

// The values shown are sums, counts and device names; a name is shown
// whole, package and all. What the checks say in words instead of a sum or
// a count (a sum without a frame to take it over) cannot be worked out.
std::string Value(const std::string& value, const Wording& wording, JedecCheckKind kind) {
  if (value == kJedecNotGiven) return std::string(wording.none);
  if (kind == JedecCheckKind::kDevice) return value.substr(0, std::min(value.size(), kNameWidth));
  if (value.find(' ') != std::string::npos) return std::string(text::kNotComputable);
  return value.substr(0, std::min(value.size(), kValueWidth));
}

void ShowCheck(Program& p, int row, const JedecCheck& check) {
  TextScreen& s = p.screen();
  const Wording wording = WordingOf(check.kind);
  s.SetColours(colours::kNotice);
  s.Locate(row, kCheckCol);
  s.Print(wording.name);
  if (wording.computed.empty()) return;
  s.SetColours(colours::kBright);
  s.Print(std::string(text::kInTheFile) + Value(check.fileSays, wording, check.kind) +
          std::string(text::kValueSeparator) + std::string(wording.computed) + " " +
          Value(check.computed, wording, check.kind));
}

}  // namespace

bool ConfirmDespiteFailedChecks(Program& p, const std::vector<JedecCheck>& checks) {
  ClearWorkArea(p);
  p.screen().SetColours(colours::kWarningHeading);
  ShowCentred(p, kHeadingRow, text::kJedecWarning);
  int row = kFirstCheckRow;
  for (const JedecCheck& check : checks) {
    if (check.passed) continue;
    ShowCheck(p, row, check);
    row += 2;
  }
  ErrorBeep(p);
  p.screen().SetColours(colours::kPrompt);
  ShowCentred(p, layout::kPromptRow, text::kJedecQuestion);
  for (;;) {
    const std::string key = ReadKeyUpper(p);
    if (key == kGoOn || key == kGiveUp || key == kEscape) {
      ShowCentred(p, layout::kPromptRow, "");
      ClearWorkArea(p);
      return key == kGoOn;
    }
  }
}

}  // namespace zev
