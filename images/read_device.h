// The screens of reading a device into an image file: the name entry, the
// board's type and progress, the checksum it sends; the EPROM in EPR1 or
// EPR2 into a .BIN file, the MACH into a .MAC file.
#pragma once

#include "console/program.h"
#include "engine/types.h"

namespace zev {

// The file appears only when the whole contents arrived; every other way out
// leaves the directory as it was.
void ReadDevice(Program& p, engine::Device device);

}  // namespace zev
