#include "formats/jedec_fields.h"

#include <algorithm>

namespace zev {

namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr std::size_t kChecksumDigits = 4;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string WithoutSpace(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (!IsSpace(c)) kept += c;
  }
  return kept;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

void Keep(std::optional<JedecField>& slot, std::string text, int textLine) {
  if (!slot) slot = JedecField{std::move(text), textLine};
}

// An L field: the number runs from its first digit to the next white space.
JedecFuseList FuseList(std::string_view body, int textLine) {
  while (!body.empty() && IsSpace(body.front())) body.remove_prefix(1);
  std::size_t end = 0;
  while (end < body.size() && !IsSpace(body[end])) ++end;
  return {std::string(body.substr(0, end)), WithoutSpace(body.substr(end)), textLine};
}

}  // namespace

JedecFields ReadJedecFields(std::string_view text) {
  JedecFields fields;
  std::size_t begin = 0;
  std::size_t end = text.size();
  if (const std::size_t stx = text.find(kStx); stx != std::string_view::npos) {
    fields.stx = stx;
    begin = stx + 1;
    if (const std::size_t etx = text.find(kEtx, begin); etx != std::string_view::npos) {
      fields.etx = etx;
      end = etx;
      fields.transmissionChecksum = std::string(text.substr(etx + 1, kChecksumDigits));
    }
    // The design header (the text before the first field) runs to the first "*"; its first line
    // that is not blank names the device, whether or not it follows the STX.
    const std::string_view header =
        text.substr(begin, std::min(text.find('*', begin), end) - begin);
    const std::size_t from = header.find_first_not_of(" \t\r\n");
    if (from != std::string_view::npos) {
      const std::size_t to = header.find_first_of("\r\n", from);
      fields.device = Trimmed(header.substr(from, to == std::string_view::npos ? to : to - from));
    }
  }

  // The file's header comes first and ends at the first "*"; every field
  // after it begins with its identifier and ends at a "*" too.
  std::size_t at = text.find('*', begin);
  int textLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + begin, '\n'));
  std::size_t counted = begin;
  while (at != std::string_view::npos && at < end) {
    ++at;
    while (at < end && IsSpace(text[at])) ++at;
    if (at < end && text[at] == '*') continue;  // an empty field
    const std::size_t close = text.find('*', at);
    if (close == std::string_view::npos || close >= end) break;
    textLine += static_cast<int>(std::count(text.begin() + counted, text.begin() + at, '\n'));
    counted = at;
    const std::string_view body = text.substr(at + 1, close - at - 1);
    switch (text[at]) {
      case 'Q':
        if (body.starts_with('F')) Keep(fields.fuseCount, Trimmed(body.substr(1)), textLine);
        break;
      case 'F':
        Keep(fields.defaultState, Trimmed(body), textLine);
        break;
      case 'C':
        Keep(fields.fuseChecksum, Trimmed(body), textLine);
        break;
      case 'E':
        Keep(fields.extraFuses, WithoutSpace(body), textLine);
        break;
      case 'L':
        fields.fuseLists.push_back(FuseList(body, textLine));
        break;
      default:
        // Notes, pins, security fuse, test vectors: nothing a check reads.
        break;
    }
    at = close;
  }
  return fields;
}

}  // namespace zev
