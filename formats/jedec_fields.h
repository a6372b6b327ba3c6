// The fields of a JEDEC file that its checks read: where the STX ... ETX
// frame stands and the checksum behind it, the device named first in the
// design header (the text from the STX to the first "*"), and the QF, F, L,
// C and E fields as written, with any white space between a field's parts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

// A field's text after its identifier, and the text line (from 1) where the
// identifier stands.
struct JedecField {
  std::string text;
  int textLine = 0;
};

// An L field: the fuse number as written, and the states with the blanks and
// line ends between them removed.
struct JedecFuseList {
  std::string number;
  std::string states;
  int textLine = 0;
};

struct JedecFields {
  // Byte offsets of the first STX and of the first ETX after it.
  std::optional<std::size_t> stx;
  std::optional<std::size_t> etx;
  // Up to the four characters behind the ETX.
  std::string transmissionChecksum;
  // The first line that is not blank of the design header (from the
  // STX to the first "*"), without its outer blanks; its first word is the
  // device. Empty where the file has no STX or names nothing there.
  std::string device;
  // The first of each; a field without its closing "*" is none.
  std::optional<JedecField> fuseCount;     // QF, the text after "QF"
  std::optional<JedecField> defaultState;  // F
  std::optional<JedecField> fuseChecksum;  // C
  std::optional<JedecField> extraFuses;    // E, blanks and line ends removed
  std::vector<JedecFuseList> fuseLists;
};

// The fields stand between the STX and the ETX, or where the file has
// neither, from its start to its end.
JedecFields ReadJedecFields(std::string_view text);

}  // namespace zev
