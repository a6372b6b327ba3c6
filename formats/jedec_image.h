// The .MAC file a JEDEC conversion writes: the header with the protection
// flag, the 130 or 131 body from the converted cells, and the 0xFF filler up
// to the size of a 27C128 (130) or to 8192 bytes (131).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "device/board_model.h"
#include "formats/jedec.h"

namespace zev {

constexpr std::size_t kConverted130FileSize = 16384;
constexpr std::size_t kConverted131FileSize = 8192;

// The JEDEC file's name up to its first "." followed by ".MAC".
std::string ConvertedImageName(std::string_view jedecName);

// The whole file. Rows 0 to 51 of a 130 body are programmed in complemented
// form, rows 52 to 60 in plain form; their four end positions on each side
// hold 15.
std::string ConvertedMacFile(ConstConvertedCells cells, BoardModel model,
                             MachProtection protection);

}  // namespace zev
