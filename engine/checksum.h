// The checksums the board echoes: a sum of byte values as exactly 4
// upper-case hexadecimal digits, its low 16 bits zero-padded.
#pragma once

#include <string>

namespace zev::engine {

std::string ChecksumText(unsigned long sum);

}  // namespace zev::engine
