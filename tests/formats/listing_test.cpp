/*
 * Pins down how directory entries become the fixed 40-column lines of a listing and how such lines
 * are read back. ListDirectory selects, sorts and caps the entries and gives names and lines under
 * one shared index; ListingLine lays out a single line. On the reading side KeptItems splits text
 * at commas, and DisplayLine and InformationLine cut their parts out of an entry by column. Both
 * sides rest on the same columns, so moving one on one side only breaks the other.
 */
#include "formats/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

// Gives the same local time whatever timestamp it is handed, so an entry's own time can serve for
// sorting without showing in the line.
LocalTimeOf FixedTime(LocalTime t) {
  return [t](std::int64_t) { return t; };
}

const LocalTimeOf kAnyTime = FixedTime({2024, 3, 5, 14, 7});

TEST(ListingLine, PutsNameExtensionSizeDateAndTimeInTheirColumns) {
  struct Case {
    DirectoryEntry file;
    LocalTime time;
    std::string line;
  };
  // 4294967296 is one more than 32 bits hold, and its ten digits fill columns 15 to 24 exactly.
  const Case kCases[] = {
      // Columns 1-8 name, 9 blank, 10-12 extension, 13-14 blanks, 15-24 size,
      // 25-26 blanks, 27-34 date, 35 blank, 36-40 time.
      {{"TEST.BIN", 1234, 0}, {2024, 3, 5, 14, 7}, "TEST     BIN        1234  05/03/24 14:07"},
      {{"rom.mac", 0, 0}, {1999, 12, 31, 9, 5}, "ROM      MAC           0  31/12/99 09:05"},
      {{"ABCDEFGH.JED", 4294967296, 0},
       {2000, 1, 1, 0, 0},
       "ABCDEFGH JED  4294967296  01/01/00 00:00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file.name);
    const std::string line = ListingLine(c.file, FixedTime(c.time));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 40u);
  }
}

TEST(ListingLine, NamesThatDoNotFitShowAsOneBlankFreeCommaFreeName) {
  struct Case {
    std::string name;
    std::string columns1To12;
  };
  // Only the last dot parts name from extension, so v1.2.3.Bin gives V1.2.3 and BIN. The cut at
  // eight counts characters and not bytes: nine two-byte letters leave eight columns. Upper-casing
  // touches the ASCII letters alone: a small e acute stays \x82 and does not become the capital's
  // \x90.
  const Case kCases[] = {
      {"test.bin", "TEST     BIN"},
      {"my long name.bin", "MY_LONG_ BIN"},
      {"a,b.bin", "A_B      BIN"},
      {"v1.2.3.Bin", "V1.2.3   BIN"},
      {"firmware_release.bin", "FIRMWARE BIN"},
      {".bin", "_        BIN"},
      {" lead.bin", "_LEAD    BIN"},
      // UTF-8 names in code page 437, one column a character; "_" where
      // code page 437 has no such character (the euro sign), or for a byte
      // that is no UTF-8.
      {"caf\xC3\xA9.bin", "CAF\x82     BIN"},
      {"\xC3\xA9t\xC3\xA9.bin", "\x82T\x82      BIN"},
      {"\xC3\x89T\xC3\x89.BIN", "\x90T\x90      BIN"},
      {"\xC3\xA7"
       "a\xC3\xBC\xC3\xA8.b\xC3\xAFn",
       "\x87"
       "A\x81\x8A     B\x8BN"},
      {"\xE2\x82\xACuro.bin", "_URO     BIN"},
      {"\x82t.bin", "_T       BIN"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.bin",
       "\x82\x82\x82\x82\x82\x82\x82\x82 BIN"},
      {"two\tparts.bin", "TWO_PART BIN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string line = ListingLine({c.name, 7, 0}, kAnyTime);
    EXPECT_EQ(line.substr(0, 12), c.columns1To12);
    // KeptItems splits at commas, so one left in the line would tear the entry in two.
    EXPECT_EQ(line.find(','), std::string::npos);
    // The first blank ends the name, so the reader sees the shown name.
    EXPECT_EQ(line.find(' '), c.columns1To12.find(' '));
  }
}

TEST(KeptItems, SplitsAtCommasTrimsAndKeepsItemsWithABlankBeforeTheExtension) {
  struct Case {
    std::string line;
    std::vector<std::string> items;
  };
  // An item stays when a blank followed by the extension, in the same case, stands anywhere in it.
  // That is why the volume line passes while small letters and TESTBIN do not.
  const Case kCases[] = {
      {"  TEST     BIN        1234  05/03/24 14:07  ",
       {"TEST     BIN        1234  05/03/24 14:07"}},
      // A size with a thousands separator splits the line; only the first part
      // names the extension.
      {"TEST     BIN     1,234  05/03/24 14:07", {"TEST     BIN     1"}},
      {"TEST     bin        1234  05/03/24 14:07", {}},
      {"TESTBIN.MAC       1234", {}},
      {" Volume in drive C is BIN DISK", {"Volume in drive C is BIN DISK"}},
      {"A BIN, B BIN", {"A BIN", "B BIN"}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(KeptItems(c.line, "BIN"), c.items);
  }
}

TEST(ListDirectory, FirstExtensionNewestFirstThenTheSecondWithoutRegardToCase) {
  // The newer b.mac (500) still comes after the BIN files, as the extension outranks the time.
  // Equal times fall back to the name: tie-a precedes tie-b though it is given later. A file
  // called bin has no extension.
  const std::vector<DirectoryEntry> files = {
      {"old.bin", 1, 100}, {"NEW.BIN", 1, 300},  {"mid.BiN", 1, 200},  {"b.mac", 1, 500},
      {"a.MAC", 1, 400},   {"x.jed", 1, 900},    {"bin", 1, 900},      {"x.binx", 1, 900},
      {"bin.txt", 1, 900}, {"tie-b.bin", 1, 50}, {"tie-a.bin", 1, 50},
  };
  const Listing listing = ListDirectory(files, "BIN", "MAC", kAnyTime);
  EXPECT_EQ(listing.names, (std::vector<std::string>{"NEW.BIN", "mid.BiN", "old.bin", "tie-a.bin",
                                                     "tie-b.bin", "b.mac", "a.MAC"}));
  ASSERT_EQ(listing.entries.size(), listing.names.size());
  // The names keep the file's own spelling, mid.BiN, while the entry at the same index shows
  // capitals.
  EXPECT_EQ(listing.entries[1].substr(0, 12), "MID      BIN");
  for (const std::string& entry : listing.entries) EXPECT_EQ(entry.size(), 40u);
}

TEST(ListDirectory, SecondExtensionEmptyOrNothingMatching) {
  const std::vector<DirectoryEntry> files = {{"a.bin", 1, 1}, {"b.mac", 1, 2}};
  EXPECT_EQ(ListDirectory(files, "MAC", "", kAnyTime).names, (std::vector<std::string>{"b.mac"}));
  EXPECT_TRUE(ListDirectory(files, "JED", "", kAnyTime).entries.empty());
  EXPECT_TRUE(ListDirectory({}, "BIN", "MAC", kAnyTime).entries.empty());
}

TEST(ListDirectory, KeepsTheFirstHundredInListingOrder) {
  struct Case {
    int bins;
    int macs;
    int keptBins;
    int keptMacs;
  };
  // The limit counts both extensions together, BIN first: 90 BIN files leave room for 10 of the 20
  // MAC files, and 100 leave none.
  const Case kCases[] = {{120, 0, 100, 0}, {90, 20, 90, 10}, {100, 5, 100, 0}, {99, 1, 99, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bins << " BIN, " << c.macs << " MAC");
    std::vector<DirectoryEntry> files;
    // File n is older than file n - 1, so the newest are the lowest numbers.
    for (int n = 1; n <= c.bins; ++n)
      files.push_back({"B" + std::to_string(n) + ".BIN", 1, 1000 - n});
    for (int n = 1; n <= c.macs; ++n)
      files.push_back({"M" + std::to_string(n) + ".MAC", 1, 1000 - n});
    const Listing listing = ListDirectory(files, "BIN", "MAC", kAnyTime);
    ASSERT_EQ(listing.entries.size(), static_cast<std::size_t>(c.keptBins + c.keptMacs));
    ASSERT_EQ(listing.names.size(), listing.entries.size());
    EXPECT_EQ(listing.names.front(), "B1.BIN");
    if (c.keptMacs > 0) {
      EXPECT_EQ(listing.names[c.keptBins], "M1.MAC");
      EXPECT_EQ(listing.names.back(), "M" + std::to_string(c.keptMacs) + ".MAC");
    } else {
      EXPECT_EQ(listing.names.back(), "B" + std::to_string(c.keptBins) + ".BIN");
    }
  }
}

TEST(DisplayAndInformationLines, ComeFromTheEntryColumns) {
  struct Case {
    std::string entry;
    std::string display;
    std::string information;
  };
  const Case kCases[] = {
      {"TEST     BIN        1234  05/03/24 14:07", "  TEST    .BIN  ", "1234  05/03/24 14:07"},
      {"ABCDEFGH JED  4294967296  01/01/00 00:00", "  ABCDEFGH.JED  ",
       "4294967296  01/01/00 00:00"},
      {"MY_LONG_ BIN           7  05/03/24 14:07", "  MY_LONG_.BIN  ", "7  05/03/24 14:07"},
      // The first part of a line that a comma split: the information ends there.
      {"TEST     BIN     1", "  TEST    .BIN  ", "1"},
      {std::string(40, ' '), "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    std::string entry = c.entry;
    // A part that a comma cut off is shorter than an entry, so it is padded to the 40 columns. The
    // added blanks do not show in the information: 1 stays 1.
    entry.resize(40, ' ');
    EXPECT_EQ(DisplayLine(entry), c.display);
    EXPECT_EQ(InformationLine(entry), c.information);
  }
}

}  // namespace
}  // namespace zev
