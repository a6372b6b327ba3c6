#include "images/name_entry.h"

#include "console/console.h"
#include "console/layout.h"
#include "console/palette.h"
#include "formats/text.h"
#include "platform/cp437.h"

namespace zev {

namespace {

using layout::kNameColumn;
using layout::kNameRow;

constexpr char kBackspace = '\b';
constexpr char kEnter = '\r';
constexpr char kEscape = '\x1B';

// Code page 437 characters as the keyboard delivers them; control codes and
// DEL are not part of a name.
bool Printable(unsigned char byte) { return byte >= 32 && byte != 127; }

}  // namespace

std::string EnterFileName(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kNotice);
  s.Locate(kNameRow, kNameColumn);
  s.SetCursorVisible(true);
  std::string line;
  for (;;) {
    // Shown as typed in upper case, which is what the name becomes.
    const std::string key = ReadKeyUpper(p);
    if (key.size() != 1) continue;
    const char c = key[0];
    if (c == kEnter) break;
    if (c == kEscape) {
      line.clear();
      break;
    }
    if (c == kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      // Put back what the field showed before: a dot inside it, a blank past it.
      s.Locate(kNameRow, kNameColumn + static_cast<int>(line.size()));
      s.Print(line.size() < kNameDots ? "." : " ");
      s.Locate(kNameRow, kNameColumn + static_cast<int>(line.size()));
      continue;
    }
    if (!Printable(static_cast<unsigned char>(c)) || line.size() >= kNameMaxTyped) continue;
    line += c;
    s.PrintBytes(key);
  }
  s.SetCursorVisible(false);
  return TypedName(line);
}

std::string TypedName(std::string_view line) {
  line = line.substr(0, line.find(','));
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(' ');
  return std::string(line.substr(first, last - first + 1));
}

std::string ImageFileName(std::string_view typed, std::string_view extension) {
  return Cp437ToUtf8(UpperAscii(typed.substr(0, 8))) + std::string(extension);
}

}  // namespace zev
