// Intel HEX text of an EPROM image. Read: data (00), end (01), extended
// segment (02) and linear (04) addresses; the start addresses (03, 05) are
// accepted and ignored. Write: 16 data bytes a record, 04 records only where
// an address needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/read_result.h"

namespace zev {

// Every record's checksum is checked; hex digits of either case, lines
// ending in LF or CR LF, blank lines skipped. The first fault ends the read.
// File address `base` is the EPROM's first byte. A file without its
// end-of-file record is refused: every writer writes one.
ReadResult ReadIntelHex(std::string_view text, std::size_t epromSize, std::uint64_t base = 0);

// The bytes from file address `base` on (which leaves room for them below
// 4 GiB). Upper-case digits, LF line ends.
std::string WriteIntelHex(std::string_view bytes, std::uint64_t base = 0);

}  // namespace zev
