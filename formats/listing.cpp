#include "formats/listing.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/text_screen.h"

namespace zev {

namespace {

constexpr std::size_t kNameColumns = 8;
constexpr std::size_t kExtensionColumn = 10;  // 1-based, 3 columns
constexpr std::size_t kExtensionColumns = 3;
constexpr std::size_t kInformationColumn = 15;  // 1-based, up to column 40
constexpr int kSizeColumns = 10;

// Cut or padded with blanks to exactly `width` characters.
std::string FixedWidth(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// A UTF-8 name as the listing columns can hold it: in code page 437, one
// byte a character, a to z upper-cased, and a blank, a comma, a control
// character or a character code page 437 lacks made '_', so that the reader
// still sees one item whose first blank ends the name.
std::string ColumnText(std::string_view utf8, std::size_t width) {
  std::string out;
  for (const char32_t c : DecodeUtf8(utf8)) {
    if (out.size() == width) break;
    const int byte = c > U' ' && c != U',' ? UnicodeToCp437(c) : -1;
    out += byte < 0 ? '_' : static_cast<char>(byte);
  }
  return UpperAscii(out);
}

std::string DateAndTime(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", t.day, t.month, t.year % 100, t.hour,
                t.minute);
  return text;
}

}  // namespace

std::string ListingLine(const DirectoryEntry& file, const LocalTimeOf& localTime) {
  const std::string_view name = file.name;
  const std::size_t dot = name.rfind('.');
  std::string shownName = ColumnText(name.substr(0, dot), kNameColumns);
  // A name that starts with its dot would leave column 1 blank, which reads
  // as an empty entry.
  if (shownName.empty()) shownName = "_";
  const std::string line =
      FixedWidth(shownName, kNameColumns) + " " +
      FixedWidth(ColumnText(ExtensionOf(name), kExtensionColumns), kExtensionColumns) + "  " +
      RightAligned(static_cast<long>(file.size), kSizeColumns) + "  " +
      DateAndTime(localTime(file.modified));
  return FixedWidth(line, kListingWidth);
}

std::vector<std::string> KeptItems(std::string_view line, std::string_view ext) {
  const std::string marker = " " + std::string(ext);
  std::vector<std::string> items;
  for (;;) {
    const std::size_t comma = line.find(',');
    const std::string_view item = Trimmed(line.substr(0, comma));
    if (item.find(marker) != std::string_view::npos) items.emplace_back(item);
    if (comma == std::string_view::npos) return items;
    line.remove_prefix(comma + 1);
  }
}

Listing ListDirectory(const std::vector<DirectoryEntry>& files, std::string_view ext1,
                      std::string_view ext2, const LocalTimeOf& localTime) {
  Listing listing;
  for (const std::string_view ext : {ext1, ext2}) {
    if (ext.empty()) continue;
    const std::string wanted = UpperAscii(ext);
    std::vector<DirectoryEntry> matching;
    std::copy_if(
        files.begin(), files.end(), std::back_inserter(matching),
        [&](const DirectoryEntry& f) { return UpperAscii(ExtensionOf(f.name)) == wanted; });
    std::sort(matching.begin(), matching.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) {
                return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
              });
    for (const DirectoryEntry& file : matching) {
      for (const std::string& item : KeptItems(ListingLine(file, localTime), wanted)) {
        // Further files have no place in the table.
        if (listing.entries.size() == kMaxListedFiles) return listing;
        listing.entries.push_back(FixedWidth(item, kListingWidth));
        listing.names.push_back(file.name);
      }
    }
  }
  return listing;
}

std::string DisplayLine(std::string_view entry) {
  if (entry.empty() || entry.front() == ' ') return {};
  const std::string_view name = entry.substr(0, entry.find(' '));
  const std::string_view extension = entry.size() >= kExtensionColumn
                                         ? entry.substr(kExtensionColumn - 1, kExtensionColumns)
                                         : std::string_view{};
  return "  " + FixedWidth(name, kNameColumns) + "." + FixedWidth(extension, kExtensionColumns) +
         "  ";
}

std::string InformationLine(std::string_view entry) {
  if (entry.size() < kInformationColumn) return {};
  return std::string(
      Trimmed(entry.substr(kInformationColumn - 1, kListingWidth + 1 - kInformationColumn)));
}

}  // namespace zev
