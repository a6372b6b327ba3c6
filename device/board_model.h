// Which board is on the line, and the protection mark a 131 board's MACH
// image carries. The model decides the layouts of the MACH's images and
// transfers, for the engine and the formats alike.
#pragma once

namespace zev {

// A 131 board identifies itself as "ZEV131 V2.00"; every other is taken as a 130.
enum class BoardModel { k130, k131 };

// Whether a MACH image sets the device's protection; only a 131 board's
// images carry the mark.
enum class MachProtection { kClear, kSet };

}  // namespace zev
