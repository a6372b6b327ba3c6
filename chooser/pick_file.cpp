#include "chooser/pick_file.h"

#include <ctime>
#include <string>

#include "console/console.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "formats/listing.h"

namespace zev {

namespace {

using layout::kPickerFirstRow;
using layout::kPickerLastRow;
constexpr ColourPair kNormal = colours::kPickerBox;
constexpr ColourPair kHighlight = colours::kPickerHighlight;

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
  s.SetColours(colours::kPlain);
  ShowCentred(p, layout::kListingHeadingRow, text::kReadingDirectory);
  ShowCentred(p, layout::kListingRuleRow, text::kReadingDirectoryRule);
  s.SetColours(colours::kHidden);
  s.Locate(layout::kListingRuleRow, layout::kListingCursorColumn);
  Listing listing = ListDirectory(p.io.files.List(), ext1, ext2, SystemLocalTime);
  ShowCentred(p, layout::kListingHeadingRow, "");
  ShowCentred(p, layout::kListingRuleRow, "");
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
  s.Locate(row, layout::kPickerEntryColumn);
  s.PrintBytes(line);
}

// Entries first to first + 9 on rows 9 to 18, the one on highlightRow
// highlighted.
void DrawWindow(Program& p, const Listing& listing, int first, int highlightRow) {
  for (int row = kPickerFirstRow; row <= kPickerLastRow; ++row) {
    DrawEntry(p, listing, row, first + row - kPickerFirstRow,
              row == highlightRow ? kHighlight : kNormal);
  }
}

void DrawBox(Program& p, const Listing& listing) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kNotice);
  s.Locate(layout::kCancelHintRow, layout::kCancelHintColumn);
  s.Print(text::kCancelHint);

  std::string rule;
  for (int k = 0; k < layout::kPickerInside; ++k) rule += text::kPickerRule;
  std::string inside(text::kPickerSide);
  inside.append(layout::kPickerInside, ' ').append(text::kPickerSide);
  s.SetColours(kNormal);
  s.Locate(layout::kPickerTop, layout::kPickerLeft);
  s.Print(std::string(text::kPickerTopLeft) + rule + std::string(text::kPickerTopRight));
  for (int row = kPickerFirstRow; row <= kPickerLastRow; ++row) {
    s.Locate(row, layout::kPickerLeft);
    s.Print(inside);
  }
  s.Locate(layout::kPickerBottom, layout::kPickerLeft);
  s.Print(std::string(text::kPickerBottomLeft) + rule + std::string(text::kPickerBottomRight));
  DrawWindow(p, listing, 1, kPickerFirstRow);
}

void ShowInformation(Program& p, const Listing& listing, int index) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kPlain);
  // The previous entry's line may be longer; none of it may stay behind.
  s.Locate(layout::kPickerInformationRow, layout::kFirstColumn);
  s.Print(std::string(TextScreen::kCols, ' '));
  const std::string info = InformationLine(EntryAt(listing, index));
  s.SetColours(colours::kSuccess);
  s.Locate(layout::kPickerInformationRow,
           CentredColumn(info.size() + layout::kPickerInformationMargin));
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
  int row = kPickerFirstRow;
  bool armed = true;
  for (;;) {
    ShowInformation(p, listing, i);
    const std::string key = WaitForKey(p);
    const char code = key.empty() ? '\0' : key.back();
    if (code == kEnter) return NameAt(listing, i);
    if (code == kEscape) {
      ClearWorkArea(p);
      return {};
    }
    if (key.size() != 2) continue;
    if (code == scan::kUp) {
      if (row == kPickerFirstRow && i == 1) {
        BoundaryBeep(p, armed);
      } else if (row == kPickerFirstRow) {
        armed = true;
        --i;
        DrawWindow(p, listing, i, kPickerFirstRow);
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
      } else if (row == kPickerLastRow) {
        armed = true;
        ++i;
        DrawWindow(p, listing, i - (kPickerLastRow - kPickerFirstRow), kPickerLastRow);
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
