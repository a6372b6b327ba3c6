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

Listing MakeList(Program& p, std::string_view ext1, std::string_view ext2) {
  TextScreen& s = p.screen();
  s.SetColours(7, 0);
  ShowCentred(p, 6, " LECTURE REPERTOIRE DISQUE ");
  ShowCentred(p, 7, std::string(27, '_'));
  s.SetColours(0, 0);
  s.Locate(7, 40);
  Listing listing = ListDirectory(p.io.files.List(), ext1, ext2, SystemLocalTime);
  ShowCentred(p, 6, "");
  ShowCentred(p, 7, "");
  p.lastChosenFile.clear();
  return listing;
}

// Entry `index` counted from 1, as the cursor counts; past the listing's end,
// a blank entry, which shows nothing.
std::string_view EntryAt(const Listing& listing, int index) {
  const auto at = static_cast<std::size_t>(index - 1);
  return at < listing.entries.size() ? std::string_view(listing.entries[at]) : std::string_view{};
}

// The real name behind an entry, also for names the listing columns had to
// cut; empty past the listing's end.
std::string NameAt(const Listing& listing, int index) {
  const auto at = static_cast<std::size_t>(index - 1);
  return at < listing.names.size() ? listing.names[at] : std::string{};
}

void DrawEntry(Program& p, const Listing& listing, int row, int index, ColourPair colours) {
  const std::string line = DisplayLine(EntryAt(listing, index));
  if (line.empty()) return;
  TextScreen& s = p.screen();
  s.SetColours(colours);
  s.Locate(row, kEntryColumn);
  s.PrintBytes(line);
}

// Entries first to first + 9 on rows 9 to 18, the one on highlightRow
// highlighted.
void DrawWindow(Program& p, const Listing& listing, int first, int highlightRow) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    DrawEntry(p, listing, row, first + row - kFirstRow, row == highlightRow ? kHighlight : kNormal);
  }
}

void DrawBox(Program& p, const Listing& listing) {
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
  DrawWindow(p, listing, 1, kFirstRow);
}

void ShowInformation(Program& p, const Listing& listing, int index) {
  TextScreen& s = p.screen();
  s.SetColours(7, 0);
  // The previous entry's line may be longer; none of it may stay behind.
  s.Locate(kInformationRow, 1);
  s.Print(std::string(TextScreen::kCols, ' '));
  const std::string info = InformationLine(EntryAt(listing, index));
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

std::string PickFile(Program& p, std::string_view ext1, std::string_view ext2) {
  const Listing listing = MakeList(p, ext1, ext2);
  const int last = static_cast<int>(listing.entries.size());
  DrawBox(p, listing);

  int i = 1;
  int row = kFirstRow;
  bool armed = true;
  for (;;) {
    ShowInformation(p, listing, i);
    const std::string key = WaitForKey(p);
    const char code = key.empty() ? '\0' : key.back();
    if (code == kEnter) {
      p.lastChosenFile = NameAt(listing, i);
      return p.lastChosenFile;
    }
    if (code == kEscape) {
      ClearWorkArea(p);
      return {};
    }
    if (key.size() != 2) continue;
    if (code == scan::kUp) {
      if (row == kFirstRow && i == 1) {
        BoundaryBeep(p, armed);
      } else if (row == kFirstRow) {
        armed = true;
        --i;
        DrawWindow(p, listing, i, kFirstRow);
      } else {
        armed = true;
        DrawEntry(p, listing, row, i, kNormal);
        --row;
        --i;
        DrawEntry(p, listing, row, i, kHighlight);
      }
    } else if (code == scan::kDown) {
      if (i == last || last == 0) {
        BoundaryBeep(p, armed);
      } else if (row == kLastRow) {
        armed = true;
        ++i;
        DrawWindow(p, listing, i - (kLastRow - kFirstRow), kLastRow);
      } else {
        armed = true;
        DrawEntry(p, listing, row, i, kNormal);
        ++row;
        ++i;
        DrawEntry(p, listing, row, i, kHighlight);
      }
    }
  }
}

}  // namespace zev
