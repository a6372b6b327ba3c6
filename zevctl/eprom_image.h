// EPROM images in the formats zevctl reads and writes: raw bytes (.bin, and
// a .MAC sent as it is stored), Intel HEX and S-record text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zevctl/request.h"

namespace zev::ctl {

// The EPROM's bytes from address 0. A HEX or S-record file gives the
// largest EPROM's bytes, erased where no record says otherwise. Throws
// Refused (a file error) for a malformed text, a usage error for a JEDEC file.
std::string DecodeEpromImage(std::string_view file, ImageFormat format);

// The bytes the image holds: a raw file's length; for text, up to the last
// byte a record set to other than erased.
std::size_t EpromImageSize(std::string_view image, ImageFormat format);

// The file that holds the bytes. Throws Refused (a usage error) for JEDEC.
std::string EncodeEpromImage(std::string_view bytes, ImageFormat format);

}  // namespace zev::ctl
