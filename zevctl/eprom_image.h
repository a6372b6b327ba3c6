// EPROM images in the formats zevctl reads and writes: raw bytes (.bin, and
// a .MAC sent as it is stored), Intel HEX and S-record text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/read_result.h"
#include "zevctl/request.h"

namespace zev::ctl {

// The format an EPROM image is read in: the extension's or --format's; for
// neither, the content's, if it is all Intel HEX or all S-record lines.
// Throws Refused (a file error) for a content that is neither, and for a
// file raw by its .bin extension that is record text, unless --format bin
// says it is to go as bytes. `shown` names the file.
ImageFormat EpromFormatOf(std::optional<ImageFormat> named, std::optional<ImageFormat> given,
                          std::string_view file, const std::string& shown);

struct EpromDecoding {
  std::string bytes;
  // Said once on standard error: the image is used all the same.
  std::optional<std::string> warning;
  // A text's: where its data lie in the file's addresses.
  std::optional<AddressSpan> data;
};

// "the data spans 8000-FFFF; --base 0x8000 puts it at 0000-7FFF": where a
// text's data lie and the --base that puts them in an EPROM of `size`
// bytes, or that none does; `eprom` names it ("the 27C64").
std::string OutsideEprom(AddressSpan span, std::size_t size, std::string_view eprom);

// The EPROM's bytes from address 0; file address `base` of a text lands
// there. A HEX or S-record file gives the largest EPROM's bytes, erased
// where no record says otherwise. Throws Refused: a file error for a
// malformed text or data outside the EPROM (with the --base that would fit),
// a usage error for a JEDEC file.
EpromDecoding DecodeEpromImage(std::string_view file, ImageFormat format, std::uint64_t base,
                               const std::string& shown);

// The bytes the image holds: a raw file's length; for text, up to the last
// byte a record set to other than erased.
std::size_t EpromImageSize(std::string_view image, ImageFormat format);

// The file that holds the bytes, a text's from file address `base` on.
// Throws Refused (a usage error) for JEDEC.
std::string EncodeEpromImage(std::string_view bytes, ImageFormat format, std::uint64_t base);

}  // namespace zev::ctl
