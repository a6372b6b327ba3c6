#include "chooser/pick_file.h"

#include <ctime>
#include <string>

#include "chooser/listing.h"
#include "console/console.h"

namespace zev {

namespace {

constexpr int kBoxTop = 8;
constexpr int kBoxLeft = 28;
constexpr int kFirstRow = 9;
constexpr int kLastRow = 18;
constexpr int kBoxBottom = 19;
constexpr int kBoxInside = 18;
constexpr int kEntryColumn = 30;
constexpr int kInformationRow = 21;
constexpr ColourPair kNormal{7, 1};
constexpr ColourPair kHighlight{1, 7};

constexpr char kEnter = 13;
constexpr char kEscape = 27;

// The only place the picker needs the machine's time zone; the program has
// one thread, so the shared result of localtime is copied out at once.
LocalTime SystemLocalTime(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  const std::tm* local = std::localtime(&time);
  if (local == nullptr) return {};
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min};
}

// Fills the entry table and returns the number of entries.
int MakeList(Program& p, std::string_view ext1, std::string_view ext2) {
  TextScreen& s = p.screen();
  s.SetColours(7, 0);
  ShowCentred(p, 6, " LECTURE REPERTOIRE DISQUE ");
  ShowCentred(p, 7, std::string(27, '_'));
  s.SetColours(0, 0);
  s.Locate(7, 40);

  // Every entry is blanked, so a name from an earlier, longer listing can
  // never be shown or chosen.
  for (std::size_t k = 1; k < kDirectoryEntryCount; ++k) {
    p.directoryEntries[k] = std::string(kDirectoryEntryWidth, ' ');
    p.directoryNames[k].clear();
  }
  const Listing listing = ListDirectory(p.io.files.List(), ext1, ext2, SystemLocalTime);
  for (std::size_t k = 0; k < listing.entries.size(); ++k) {
    p.directoryEntries[k + 1] = listing.entries[k];
    p.directoryNames[k + 1] = listing.names[k];
  }

  ShowCentred(p, 6, "");
  ShowCentred(p, 7, "");
  p.lastChosenFile.clear();
  return static_cast<int>(listing.entries.size());
}

void DrawEntry(Program& p, int row, int index, ColourPair colours) {
  const std::string line = DisplayLine(p.directoryEntries[index]);
  if (line.empty()) return;
  TextScreen& s = p.screen();
  s.SetColours(colours);
  s.Locate(row, kEntryColumn);
  s.PrintBytes(line);
}

// Entries first to first + 9 on rows 9 to 18, the one on highlightRow
// highlighted.
void DrawWindow(Program& p, int first, int highlightRow) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    DrawEntry(p, row, first + row - kFirstRow, row == highlightRow ? kHighlight : kNormal);
  }
}

void DrawBox(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(14, 0);
  s.Locate(6, 25);
  s.Print("TOUCHE [Ech] pour ANNULER");

  std::string rule;
  for (int k = 0; k < kBoxInside; ++k) rule += "═";
  s.SetColours(kNormal);
  s.Locate(kBoxTop, kBoxLeft);
  s.Print("╔" + rule + "╗");
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    s.Locate(row, kBoxLeft);
    s.Print("║" + std::string(kBoxInside, ' ') + "║");
  }
  s.Locate(kBoxBottom, kBoxLeft);
  s.Print("╚" + rule + "╝");
  DrawWindow(p, 1, kFirstRow);
}

void ShowInformation(Program& p, int index) {
  TextScreen& s = p.screen();
  s.SetColours(7, 0);
  // The previous entry's line may be longer; none of it may stay behind.
  s.Locate(kInformationRow, 1);
  s.Print(std::string(TextScreen::kCols, ' '));
  const std::string info = InformationLine(p.directoryEntries[index]);
  s.SetColours(10, 0);
  s.Locate(kInformationRow, CentredColumn(info.size() + 4));
  s.PrintBytes(info);
}

// The key as it comes: cursor keys are told apart by their scan code, which
// must not be case-folded.
std::string WaitForKey(Program& p) {
  for (;;) {
    if (auto key = PollKey(p)) return *key;
    p.io.waiter.Wait({.key = true}, std::nullopt);
  }
}

// Sounds once per stay at an end of the list.
void BoundaryBeep(Program& p, bool& armed) {
  if (armed) p.io.tones.Play({{200, 2}, {30000, 1}, {200, 2}});
  armed = false;
}

}  // namespace

void PickFile(Program& p, std::string_view ext1, std::string_view ext2) {
  const int last = MakeList(p, ext1, ext2);
  DrawBox(p);

  int i = 1;
  int row = kFirstRow;
  bool armed = true;
  for (;;) {
    ShowInformation(p, i);
    const std::string key = WaitForKey(p);
    const char code = key.empty() ? '\0' : key.back();
    if (code == kEnter) {
      // The real name, also for names the listing columns had to cut.
      p.chosenFile = p.directoryNames[i];
      p.lastChosenFile = p.chosenFile;
      return;
    }
    if (code == kEscape) {
      ClearWorkArea(p);
      p.chosenFile.clear();
      return;
    }
    if (key.size() != 2) continue;
    if (code == scan::kUp) {
      if (row == kFirstRow && i == 1) {
        BoundaryBeep(p, armed);
      } else if (row == kFirstRow) {
        armed = true;
        --i;
        DrawWindow(p, i, kFirstRow);
      } else {
        armed = true;
        DrawEntry(p, row, i, kNormal);
        --row;
        --i;
        DrawEntry(p, row, i, kHighlight);
      }
    } else if (code == scan::kDown) {
      if (i == last || last == 0) {
        BoundaryBeep(p, armed);
      } else if (row == kLastRow) {
        armed = true;
        ++i;
        DrawWindow(p, i - (kLastRow - kFirstRow), kLastRow);
      } else {
        armed = true;
        DrawEntry(p, row, i, kNormal);
        ++row;
        ++i;
        DrawEntry(p, row, i, kHighlight);
      }
    }
  }
}

}  // namespace zev
