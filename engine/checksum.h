// The checksums the board echoes: a sum of byte values as exactly 4
// upper-case hexadecimal digits, its low 16 bits zero-padded.
#pragma once

#include <string>
#include <string_view>

namespace zev::engine {

std::string ChecksumText(unsigned long sum);

// Whether the board's checksum of a reading is the data's own: the same four
// digits, in either case (a board that answers in lower case has not changed
// a byte).
bool SameReadingChecksum(std::string_view board, std::string_view own);

}  // namespace zev::engine
