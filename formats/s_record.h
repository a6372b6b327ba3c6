// Motorola S-record text of an EPROM image. Read: the S0 header (kept as
// text), data in S1, S2 or S3, the counts in S5 and S6 (checked), the end in
// S7, S8 or S9, or none: a file is whole when it ends with an end record or
// with a count; without either it is read, and said to lack its end. Write: an S0 header, 16 data
// bytes a record and the end record, with two-byte addresses (S1, S9) unless the image needs more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/read_result.h"

namespace zev {

// Every record's checksum is checked; hex digits of either case, lines
// ending in LF or CR LF, blank lines skipped. The first fault ends the read.
// Of several S0 records the first gives the header. File address `base` is
// the EPROM's first byte.
ReadResult ReadSRecord(std::string_view text, std::size_t epromSize, std::uint64_t base = 0);

// The header names whoever wrote the file; cut to what one record holds.
// The bytes from file address `base` on, with the shortest address that
// holds the last. Upper-case digits, LF line ends.
std::string WriteSRecord(std::string_view bytes, std::string_view header, std::uint64_t base = 0);

}  // namespace zev
