// The picker's directory listing without a screen: files of the directory as
// fixed-column text lines (8-character name, extension in columns 10 to 12,
// size, date and time from column 15), read back item by item into entries.
// Lines and entries are code page 437, one byte a column, as the screen shows
// them; the real names behind them are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_store.h"

namespace zev {

constexpr std::size_t kMaxListedFiles = 100;
constexpr std::size_t kListingWidth = 40;

struct LocalTime {
  int year = 0;   // e.g. 2024
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
};

// Converts seconds since the epoch to the local calendar time shown in the
// listing.
using LocalTimeOf = std::function<LocalTime(std::int64_t)>;

// One file as the listing shows it: 40 columns, no comma.
std::string ListingLine(const DirectoryEntry& file, const LocalTimeOf& localTime);

// The items of a text line that the picker keeps for `ext`: the line split at
// commas, each piece trimmed, kept when it holds a blank followed by ext.
std::vector<std::string> KeptItems(std::string_view line, std::string_view ext);

struct Listing {
  std::vector<std::string> entries;  // 40 columns each
  std::vector<std::string> names;    // the real file name behind each entry
};

// The files whose extension is ext1 or ext2 (ext2 may be empty), without
// regard to case, newest first within each extension, ext1's files first; at
// most kMaxListedFiles.
Listing ListDirectory(const std::vector<DirectoryEntry>& files, std::string_view ext1,
                      std::string_view ext2, const LocalTimeOf& localTime);

// The 16 characters shown in the box for an entry; empty for a blank entry.
std::string DisplayLine(std::string_view entry);
// Size, date and time of an entry, blanks trimmed.
std::string InformationLine(std::string_view entry);

}  // namespace zev
