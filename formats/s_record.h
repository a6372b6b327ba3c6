// Motorola S-record text of an EPROM image. Read: the S0 header (kept as
// text), data in S1, S2 or S3, the counts in S5 and S6 (checked), the end in
// S7, S8 or S9. Write: an S0 header, 16 data bytes a record and the end
// record, with two-byte addresses (S1, S9) unless the image needs more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/read_result.h"

namespace zev {

// Every record's checksum is checked; hex digits of either case, lines
// ending in LF or CR LF, empty lines skipped. The first fault ends the read.
// Of several S0 records the first gives the header.
ReadResult ReadSRecord(std::string_view text, std::size_t epromSize);

// The header names whoever wrote the file; cut to what one record holds.
// Upper-case digits, LF line ends.
std::string WriteSRecord(std::string_view bytes, std::string_view header);

}  // namespace zev
