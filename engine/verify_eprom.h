// Reading the EPROM in a socket and comparing it with an image, as
// programming would have left it: the image's bytes, 255 past its end.
#pragma once

#include <string_view>

#include "engine/front_end.h"
#include "engine/read_device.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"

namespace zev::engine {

// The reading, when every byte of the EPROM equals the image's. Fails as
// ReadEprom does, and with a verification mismatch (step kData; cell: the
// first differing address, expected and read: the bytes there; differences:
// every one). Bytes of the image past the EPROM's end are not compared. A
// reading whose checksum is not its data's is returned uncompared: the line
// changed it, and its differences would be the line's, not the device's.
Result<EpromReading> VerifyEprom(Session& session, Socket socket, std::string_view image,
                                 FrontEnd& frontEnd);

}  // namespace zev::engine
