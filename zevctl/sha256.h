// SHA-256 of a byte string, as the record names the file an operation used.
#pragma once

#include <string>
#include <string_view>

namespace zev::ctl {

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace zev::ctl
