// A JEDEC file's text converted for the board on the line: the fuses
// analysed, the whole .MAC file, and the checks the text was put to. The
// caller decides what a failed check means before the file is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device/board_model.h"
#include "formats/jedec_checks.h"

namespace zev {

struct JedecConversion {
  std::string mac;  // the whole .MAC file
  std::vector<JedecCheck> checks;
};

JedecConversion ConvertJedec(std::string_view text, BoardModel model, MachProtection protection);

}  // namespace zev
