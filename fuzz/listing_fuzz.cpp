// Directory contents of any names, sizes and times, and calendar times out
// of every range, through the listing lines, the picker's item reader, its
// display and information lines: at most 100 entries, each 40 columns with
// no comma, one per matching file, newest first within an extension.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/listing.h"
#include "formats/text.h"
#include "fuzz/fuzz_input.h"

namespace {

using zev::fuzz::FuzzInput;
using zev::fuzz::Require;

constexpr std::string_view kExtensions[] = {"BIN", "MAC", "JED"};

std::uint64_t Number(FuzzInput& input, int bytes) {
  std::uint64_t n = 0;
  for (int i = 0; i < bytes; ++i) n = n << 8 | input.Byte();
  return n;
}

// One of the program's extensions, or a few bytes of the input; 3: none.
std::string Extension(FuzzInput& input, unsigned choice) {
  if (choice < 3) return std::string(kExtensions[choice]);
  return input.Bytes(input.Byte() % 5);
}

// Any numbers at all, so that the date and time columns overflow.
zev::LocalTime Calendar(std::int64_t seconds) {
  const auto u = static_cast<std::uint64_t>(seconds);
  return {static_cast<std::int16_t>(u), static_cast<std::int8_t>(u >> 16),
          static_cast<std::int8_t>(u >> 24), static_cast<std::int8_t>(u >> 32),
          static_cast<std::int8_t>(u >> 40)};
}

std::string UpperExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : zev::UpperAscii(name.substr(dot + 1));
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The box line: two blanks, the name up to the first blank in 8 columns, a
// point, columns 10 to 12, two blanks; nothing for an entry that starts blank.
// The information line: columns 15 to 40, trimmed.
void CheckReaders(std::string_view entry) {
  const std::string display = zev::DisplayLine(entry);
  if (entry.empty() || entry.front() == ' ') {
    Require(display.empty());
  } else {
    const std::string_view columns = entry.size() >= 10 ? entry.substr(9, 3) : "";
    Require(display ==
            "  " + Padded(entry.substr(0, entry.find(' ')), 8) + "." + Padded(columns, 3) + "  ");
  }
  const std::string info = zev::InformationLine(entry);
  Require(info == (entry.size() >= 15 ? Trimmed(entry.substr(14, 26)) : ""));
}

void CheckEntry(std::string_view entry) {
  Require(entry.size() == zev::kListingWidth);
  Require(entry.find(',') == std::string_view::npos);
  CheckReaders(entry);
}

void CheckItems(std::string_view line, std::string_view ext) {
  for (const std::string& item : zev::KeptItems(line, ext)) {
    Require(item.find(',') == std::string::npos);
    Require(item.find(" " + std::string(ext)) != std::string::npos);
    Require(item.front() != ' ' && item.back() != ' ');
    // Whatever the line held, the picker's readers take it.
    CheckReaders(item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const unsigned choice = input.Byte();
  const std::string ext1 = Extension(input, choice & 3);
  const std::string ext2 = (choice >> 2 & 3) == 3 ? "" : Extension(input, (choice >> 2 & 3) + 1);
  const std::string loose = input.Bytes(input.Byte());
  CheckItems(loose, ext1);
  CheckReaders(loose);

  std::vector<zev::DirectoryEntry> files;
  while (!input.Empty()) {
    zev::DirectoryEntry file;
    file.name = input.Bytes(input.Byte() % 24);
    file.size = Number(input, input.Byte() % 9);
    file.modified = static_cast<std::int64_t>(Number(input, input.Byte() % 9));
    const std::string line = zev::ListingLine(file, Calendar);
    CheckEntry(line);
    CheckItems(line, ext1);
    files.push_back(std::move(file));
  }

  const zev::Listing listing = zev::ListDirectory(files, ext1, ext2, Calendar);
  Require(listing.entries.size() == listing.names.size());
  Require(listing.entries.size() <= zev::kMaxListedFiles);
  for (const std::string& entry : listing.entries) CheckEntry(entry);

  // With the program's own extensions every matching file has its entry,
  // the first extension's files first, each extension's newest first.
  const unsigned ext2Choice = choice >> 2 & 3;
  const bool standard = (choice & 3) < 3 && ext2Choice != 2 && ext1 != ext2;
  if (!standard) return 0;
  std::size_t matching = 0;
  for (const auto& file : files) {
    const std::string ext = UpperExtension(file.name);
    if (ext == ext1 || (!ext2.empty() && ext == ext2)) ++matching;
  }
  Require(listing.entries.size() == std::min(matching, zev::kMaxListedFiles));
  std::vector<std::int64_t> times;
  for (const std::string& name : listing.names) {
    for (const auto& file : files) {
      if (file.name == name) times.push_back(file.modified);
    }
  }
  bool secondStarted = false;
  for (std::size_t k = 0; k < listing.names.size(); ++k) {
    const bool second = !ext2.empty() && UpperExtension(listing.names[k]) == ext2;
    Require(second || UpperExtension(listing.names[k]) == ext1);
    Require(!secondStarted || second);
    if (k > 0 && second == secondStarted) {
      // Same extension as the entry before: not newer than it.
      Require(times.size() != listing.names.size() || times[k] <= times[k - 1]);
    }
    secondStarted = second;
  }
  return 0;
}
