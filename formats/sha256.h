// SHA-256 of a byte string: how a record or a job names the file it used.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace zev
