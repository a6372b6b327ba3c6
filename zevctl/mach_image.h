// The MACH images zevctl programs, verifies and writes, through the same
// formats/ steps as the console: a .MAC file loaded for the board's model, a
// JEDEC file checked and converted in memory; and what a refusal says.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/board_model.h"
#include "device/mach_geometry.h"
#include "formats/jedec_checks.h"
#include "formats/jedec_conversion.h"
#include "zevctl/request.h"

namespace zev::ctl {

// The JEDEC file as the console converts it: read up to the checksum behind
// its end of transmission, checked, converted for the model.
JedecConversion ConvertJedecFile(std::string_view file, BoardModel model,
                                 MachProtection protection);

// The checks alone; without a model the device is not compared.
std::vector<JedecCheck> CheckJedecFile(std::string_view file, std::optional<BoardModel> model);

// Throws Refused (a file error) naming the checks that failed, unless
// `force`; a file for another device whatever `force` says.
void RequirePassed(const std::vector<JedecCheck>& checks, bool force);

struct MachImage {
  std::unique_ptr<MachImageTable> table = std::make_unique<MachImageTable>();
  std::optional<std::vector<JedecCheck>> checks;  // of a JEDEC file
};

// The table a programming run or a verification takes. Throws Refused: a
// .MAC of the other model (wrong board); a JEDEC file that fails a check,
// unless `force` (a file error); any other format (a usage error).
MachImage MachImageFor(std::string_view file, ImageFormat format, BoardModel model,
                       MachProtection protection, bool force);

}  // namespace zev::ctl
