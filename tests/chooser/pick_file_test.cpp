/*
 * Runs the file picker inside a simulated program and compares the drawn box, the beeps and the
 * returned name with exact cells, colours and counts. Each test puts its files in place and queues
 * its keys before it calls Pick, and each run's keys end in Enter or Escape, the two keys that
 * make the picker return. Whenever a key is read, the scenario keeps the screen and the fixture
 * notes the beeps so far. Index k in both records is therefore the state after k keys, and index 0
 * the first drawing. The box fills rows 8 to 19, ten of them for entries, with details of the
 * highlighted file on row 21.
 */
#include "chooser/pick_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "formats/text.h"
#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::ColoursAre;
using test::Scenario;

const std::string kEnter = "\r";
const std::string kEscape = "\x1b";
const std::string kUp = ExtendedKey(scan::kUp);
const std::string kDown = ExtendedKey(scan::kDown);

// An entry row without a file: the 16 cells of columns 30 to 45, as wide as two spaces, an
// eight-letter name, the dot, a three-letter extension and two spaces.
const std::string kBlank16(16, ' ');

// Counts whole tunes that do not overlap: after a match the search goes on behind its three tones,
// so a history of 200, 30000, 200, 200, 30000, 200 gives two. A tune broken off or mixed with
// other tones is not counted.
int BoundaryBeeps(const std::vector<Tone>& history) {
  const std::vector<Tone> tune = {{200, 2}, {30000, 1}, {200, 2}};
  int count = 0;
  for (auto at = history.begin();
       (at = std::search(at, history.end(), tune.begin(), tune.end())) != history.end();
       at += static_cast<long>(tune.size())) {
    ++count;
  }
  return count;
}

// A scenario for the picker that notes, each time a key is read, the boundary
// beeps heard so far (index k: after k keys).
class Picker {
 public:
  Picker() {
    // The scenario's own hook is kept and called first; replacing it outright would leave
    // ScreensAtKeys without the screens that AfterKeys reads. The new hook holds this object's
    // address, so a Picker has to stay where it was constructed.
    auto screens = s.keys().onKeyRead;
    s.keys().onKeyRead = [this, screens] {
      screens();
      beepsAtKeys.push_back(BoundaryBeeps(s.Tones()));
    };
  }
  // The modification stamp matters as much as the name: among files of one extension the tests
  // expect the highest stamp first.
  void Put(const std::string& name, std::int64_t modified, std::size_t size = 10) {
    s.files().Put(name, std::string(size, 'x'), modified);
  }
  std::string Pick(std::string_view ext1, std::string_view ext2 = "") {
    return PickFile(s.program(), ext1, ext2);
  }
  // The screen as it stood after k keys.
  const TextScreen& AfterKeys(std::size_t k) const { return s.ScreensAtKeys().at(k); }

  Scenario s;
  std::vector<int> beepsAtKeys;
};

// Checks only the shape, digits in their places, not the value: 99/99/99 99:99 would pass too.
bool IsDateAndTime(const std::string& text) {
  return std::regex_match(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d)"));
}

TEST(PickFile, DrawsTheBoxWithTheFirstExtensionFirstAndTheFirstEntryHighlighted) {
  Picker picker;
  picker.Put("TEST.BIN", 2000);
  picker.Put("OLD.BIN", 1000);
  // The highest stamp of the three, yet expected last: entries of the first extension come before
  // those of the second, and stamps order them only within one extension.
  picker.Put("NEWEST.MAC", 3000);
  picker.s.keys().Type(kEnter);
  const std::string chosen = picker.Pick("BIN", "MAC");

  const TextScreen& screen = picker.AfterKeys(0);
  EXPECT_EQ(Cells(screen, 6, 25, 49), "TOUCHE [Ech] pour ANNULER");
  EXPECT_TRUE(ColoursAre(screen, 6, 25, 49, 14, 0));
  EXPECT_EQ(Cells(screen, 7, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(screen, 8, 28, 47), "╔" + Repeated("═", 18) + "╗");
  EXPECT_EQ(Cells(screen, 19, 28, 47), "╚" + Repeated("═", 18) + "╝");
  EXPECT_TRUE(ColoursAre(screen, 8, 28, 47, 7, 1));
  EXPECT_TRUE(ColoursAre(screen, 19, 28, 47, 7, 1));
  for (int row = 9; row <= 18; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cells(screen, row, 28, 29), "║ ");
    EXPECT_EQ(Cells(screen, row, 46, 47), " ║");
    EXPECT_TRUE(ColoursAre(screen, row, 28, 29, 7, 1));
    EXPECT_TRUE(ColoursAre(screen, row, 46, 47, 7, 1));
  }
  EXPECT_EQ(Cells(screen, 9, 30, 45), "  TEST    .BIN  ");
  // The highlight is the box's 7 on 1 the other way round, across all 16 cells of the entry and
  // not just its letters.
  EXPECT_TRUE(ColoursAre(screen, 9, 30, 45, 1, 7));
  EXPECT_EQ(Cells(screen, 10, 30, 45), "  OLD     .BIN  ");
  EXPECT_EQ(Cells(screen, 11, 30, 45), "  NEWEST  .MAC  ");
  EXPECT_TRUE(ColoursAre(screen, 10, 30, 45, 7, 1));
  EXPECT_TRUE(ColoursAre(screen, 11, 30, 45, 7, 1));
  EXPECT_EQ(Cells(screen, 12, 30, 45), kBlank16);
  EXPECT_TRUE(ColoursAre(screen, 12, 30, 45, 7, 1));

  EXPECT_EQ(chosen, "TEST.BIN");
  // Enter leaves the box for the caller to clear.
  EXPECT_EQ(Cells(picker.s.screen(), 9, 30, 45), "  TEST    .BIN  ");
}

TEST(PickFile, InformationLineIsCentredOnRow21AndReplacesThePreviousOne) {
  Picker picker;
  picker.Put("BIG.BIN", 2000, 100000);
  picker.Put("SMALL.BIN", 1000, 5);
  picker.s.keys().Press(kDown);
  picker.s.keys().Type(kEscape);
  picker.Pick("BIN");

  // "100000  DD/MM/YY HH:MM" is 22 cells: column (80 - 26) / 2 = 27.
  const TextScreen& big = picker.AfterKeys(0);
  EXPECT_EQ(Cells(big, 21, 1, 26), std::string(26, ' '));
  EXPECT_EQ(Cells(big, 21, 27, 34), "100000  ");
  EXPECT_TRUE(IsDateAndTime(Cells(big, 21, 35, 48))) << Cells(big, 21, 35, 48);
  EXPECT_EQ(Cells(big, 21, 49, 80), std::string(32, ' '));
  EXPECT_TRUE(ColoursAre(big, 21, 27, 48, 10, 0));

  // "5  DD/MM/YY HH:MM" is 17 cells: (80 - 21) / 2 = 29.5, column 30.
  const TextScreen& small = picker.AfterKeys(1);
  // The longer line before it covered columns 27 to 48, so blanks at 27 to 29 and from 47 on show
  // that its ends were erased and not merely overwritten.
  EXPECT_EQ(Cells(small, 21, 1, 29), std::string(29, ' '));
  EXPECT_EQ(Cells(small, 21, 30, 32), "5  ");
  EXPECT_TRUE(IsDateAndTime(Cells(small, 21, 33, 46))) << Cells(small, 21, 33, 46);
  EXPECT_EQ(Cells(small, 21, 47, 80), std::string(34, ' '));
  EXPECT_TRUE(ColoursAre(small, 21, 30, 46, 10, 0));
}

TEST(PickFile, EnterGivesTheRealNameOfTheEntry) {
  struct Case {
    std::string name;
    std::string display;
  };
  // The display name is cut to eight cells and padded to eight, with "_" for a space or a comma,
  // so "my long name" becomes MY_LONG_. What Enter returns must still be the name as stored. The
  // last literals are split after \x87 because a hexadecimal escape would take the following "a"
  // or "A" as one more digit.
  const Case kCases[] = {
      {"TEST.BIN", "  TEST    .BIN  "},
      {"test.bin", "  TEST    .BIN  "},
      {"my long name.bin", "  MY_LONG_.BIN  "},
      {"v1,2.Bin", "  V1_2    .BIN  "},
      // Its line holds BIN too, but the file is a .MAC.
      {"BINDATA.MAC", "  BINDATA .MAC  "},
      // UTF-8 names in the code page 437 letters the screen has; a to z
      // upper-cased, "_" for a character code page 437 lacks.
      {"\xC3\xA9t\xC3\xA9.BIN", "  \xC3\xA9T\xC3\xA9     .BIN  "},
      {"\xC3\x87"
       "a \xE2\x82\xAC.mac",
       "  \xC3\x87"
       "A__    .MAC  "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Picker picker;
    picker.Put(c.name, 1000);
    picker.Put("OTHER.JED", 2000);
    picker.s.keys().Type(kEnter);
    EXPECT_EQ(picker.Pick("BIN", "MAC"), c.name);
    EXPECT_EQ(Cells(picker.AfterKeys(0), 9, 30, 45), c.display);
    // A blank second row shows two things: the .JED file is left out, and BINDATA.MAC is listed
    // once, not a second time for the BIN in its name.
    EXPECT_EQ(Cells(picker.AfterKeys(0), 10, 30, 45), kBlank16);
  }
}

TEST(PickFile, HoldingDownScrollsOneEntryAtATimeAndBeepsOnceAtTheLast) {
  Picker picker;
  for (int n = 1; n <= 25; ++n) {
    // Stamps fall from 9999 to 9975, which puts F01 first and F25 last.
    picker.Put("F" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".BIN", 10000 - n);
  }
  constexpr int kDowns = 30;
  for (int k = 0; k < kDowns; ++k) picker.s.keys().Press(kDown);
  picker.s.keys().Type(kEscape);
  const std::string chosen = picker.Pick("BIN");

  auto display = [](int n) {
    return "  F" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "     .BIN  ";
  };
  for (int k = 0; k <= kDowns; ++k) {
    SCOPED_TRACE(testing::Message() << "after " << k << " Down");
    // The expected view is worked out from k alone. The entry stops at 25, the cursor goes down to
    // row 18 and stays there, and from then on the list moves beneath it. After 12 Downs the entry
    // is 13, the cursor row 18 and the top entry 4, so the rows show F04 to F13.
    const int entry = std::min(k, 24) + 1;
    const int cursorRow = 9 + std::min(entry - 1, 9);
    const int top = entry - (cursorRow - 9);
    const TextScreen& screen = picker.AfterKeys(k);
    for (int row = 9; row <= 18; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(Cells(screen, row, 30, 45), display(top + row - 9));
      const bool highlighted = row == cursorRow;
      EXPECT_TRUE(ColoursAre(screen, row, 30, 45, highlighted ? 1 : 7, highlighted ? 7 : 1));
    }
    // The 24th Down reaches the last entry silently, the 25th finds nowhere to go and beeps, and
    // the five after it add nothing.
    EXPECT_EQ(picker.beepsAtKeys.at(k), k < 25 ? 0 : 1);
  }
  EXPECT_EQ(chosen, "");
}

TEST(PickFile, UpOnTheFirstEntryBeepsOncePerStay) {
  Picker picker;
  picker.Put("A.BIN", 2000);
  picker.Put("B.BIN", 1000);
  for (const std::string& key : {kUp, kUp, kUp, kDown, kUp, kUp, kEnter}) {
    picker.s.keys().Press(key);
  }
  const std::string chosen = picker.Pick("BIN");
  // The first Up beeps and the next two are silent. Down leaves the entry, which arms the beep
  // again; the fifth key only returns to the top, and the sixth beeps a second time.
  EXPECT_EQ(picker.beepsAtKeys, (std::vector<int>{0, 1, 1, 1, 1, 1, 2}));
  EXPECT_EQ(Cells(picker.AfterKeys(4), 10, 30, 45), "  B       .BIN  ");
  EXPECT_TRUE(ColoursAre(picker.AfterKeys(4), 10, 30, 45, 1, 7));
  EXPECT_TRUE(ColoursAre(picker.AfterKeys(4), 9, 30, 45, 7, 1));
  EXPECT_EQ(chosen, "A.BIN");
}

TEST(PickFile, UpAtTheTopOfAScrolledViewScrollsBack) {
  Picker picker;
  // Stamps fall from 99 to 88, giving the order G1 to G12; sorted by name, G10 would stand right
  // after G1.
  for (int n = 1; n <= 12; ++n) picker.Put("G" + std::to_string(n) + ".MAC", 100 - n);
  // Down to entry 12 (view 3..12), then up to row 9 (entry 3) and one more.
  for (int k = 0; k < 11 + 9 + 1; ++k) picker.s.keys().Press(k < 11 ? kDown : kUp);
  picker.s.keys().Type(kEnter);
  const std::string chosen = picker.Pick("MAC");
  const TextScreen& screen = picker.AfterKeys(21);
  // The 21st key moves the view from entries 3 to 12 to entries 2 to 11, the cursor staying on row
  // 9.
  EXPECT_EQ(Cells(screen, 9, 30, 45), "  G2      .MAC  ");
  EXPECT_TRUE(ColoursAre(screen, 9, 30, 45, 1, 7));
  EXPECT_EQ(Cells(screen, 18, 30, 45), "  G11     .MAC  ");
  EXPECT_TRUE(ColoursAre(screen, 18, 30, 45, 7, 1));
  EXPECT_EQ(picker.beepsAtKeys.back(), 0);
  EXPECT_EQ(chosen, "G2.MAC");
}

TEST(PickFile, WithNoFileTheBoxIsEmptyAndEnterGivesNothing) {
  Picker picker;
  picker.Put("OTHER.JED", 1000);
  for (const std::string& key : {kDown, kDown, kUp, kEnter}) picker.s.keys().Press(key);
  const std::string chosen = picker.Pick("BIN", "MAC");
  // An empty list has both ends at once: the first Down beeps, and neither the second Down nor the
  // Up after it counts as a new stay.
  EXPECT_EQ(picker.beepsAtKeys, (std::vector<int>{0, 1, 1, 1}));
  for (int row = 9; row <= 18; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cells(picker.AfterKeys(0), row, 29, 46), std::string(18, ' '));
    EXPECT_TRUE(ColoursAre(picker.AfterKeys(0), row, 29, 46, 7, 1));
  }
  EXPECT_EQ(Cells(picker.AfterKeys(0), 21, 1, 80), std::string(80, ' '));
  EXPECT_EQ(chosen, "");
  // The work area is left as it was.
  EXPECT_EQ(Cells(picker.s.screen(), 6, 25, 49), "TOUCHE [Ech] pour ANNULER");
  EXPECT_EQ(Cells(picker.s.screen(), 8, 28, 28), "╔");
}

TEST(PickFile, EscapeClearsTheWorkAreaAndGivesNothing) {
  Picker picker;
  picker.Put("TEST.BIN", 1000);
  picker.s.keys().Press(kEscape);
  const std::string chosen = picker.Pick("BIN", "MAC");
  for (int row = 5; row <= 21; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(picker.s.Row(row), std::string(80, ' '));
    EXPECT_TRUE(ColoursAre(picker.s.screen(), row, 1, 80, 14, 0));
  }
  EXPECT_EQ(chosen, "");
}

TEST(PickFile, IgnoresOtherKeysWhateverTheirScanCode) {
  Picker picker;
  picker.Put("A.BIN", 2000);
  picker.Put("B.BIN", 1000);
  // 'h' and 'p' are the upper-cased Up and Down codes: as scan codes they are
  // other keys and must not move the cursor.
  for (const std::string& key : {std::string("x"), ExtendedKey('p'), ExtendedKey(scan::kLeft),
                                 kDown, ExtendedKey('h'), std::string("H"), kEnter}) {
    picker.s.keys().Press(key);
  }
  const std::string chosen = picker.Pick("BIN");
  // After three keys to be ignored the cursor is still on the first entry, which rules out 'p'
  // having acted as Down.
  EXPECT_TRUE(ColoursAre(picker.AfterKeys(3), 9, 30, 45, 1, 7));
  // Had either 'h' or the plain letter H acted as Up after the Down, Enter would have given A.BIN.
  EXPECT_EQ(chosen, "B.BIN");
  EXPECT_EQ(picker.beepsAtKeys.back(), 0);
}

TEST(PickFile, ANewListingLeavesNothingOfALongerOne) {
  Picker picker;
  for (int n = 1; n <= 90; ++n) picker.Put("E" + std::to_string(n) + ".BIN", 1000 + n);
  picker.Put("ONLY.MAC", 500);
  picker.s.keys().Press(kEscape);
  picker.Pick("BIN");
  for (const std::string& key : {kDown, kDown, kEnter}) picker.s.keys().Press(key);
  const std::string chosen = picker.Pick("MAC");

  // The second box holds its one entry and nothing of the first listing:
  // Down stays on it with a beep, and Enter takes it.
  const TextScreen& box = picker.AfterKeys(1);
  EXPECT_EQ(Cells(box, 9, 30, 45), "  ONLY    .MAC  ");
  for (int row = 10; row <= 18; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cells(box, row, 29, 46), std::string(18, ' '));
  }
  EXPECT_EQ(picker.beepsAtKeys, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(chosen, "ONLY.MAC");
}

}  // namespace
}  // namespace zev
