// The image table a .MAC file of known device values loads into, worked out
// from the layouts, for the engine's MACH tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "device/board_model.h"
#include "device/mach_geometry.h"

namespace zev::test {

// The table a .MAC file of the device's values in read order loads into:
// 130, pairs of the complemented programming value (mirrored) and the read
// value; 131, programming value * 16 + read value.
inline std::unique_ptr<MachImageTable> ImageOf(const std::vector<std::uint8_t>& values,
                                               BoardModel model) {
  auto table = std::make_unique<MachImageTable>();
  for (int r = 0; r < 61; ++r) {
    for (int j = 0; j < 72; ++j) {
      const int programmed = values[static_cast<std::size_t>(r * 72 + 71 - j)];
      const int read = values[static_cast<std::size_t>(r * 72 + j)];
      const auto at = static_cast<std::size_t>(r * 72 + j);
      if (model == BoardModel::k131) {
        (*table)[at] = static_cast<std::uint16_t>(programmed * 16 + read);
      } else {
        (*table)[2 * at] = static_cast<std::uint16_t>((15 - programmed) * 16 + programmed);
        (*table)[2 * at + 1] = static_cast<std::uint16_t>(read);
      }
    }
  }
  return table;
}

}  // namespace zev::test
