// The serial number a station writes into each part: its bytes in one of the
// encodings a firmware reads, and the image with those bytes in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zev::station {

enum class SerialEncoding {
  kLittleEndian,  // binary, the least significant byte first
  kBigEndian,     // binary, the most significant byte first
  kBcd,           // packed: two decimal digits a byte, the first in the high nibble
  kAscii,         // decimal digits as ASCII characters
  kHex,           // upper-case hexadecimal digits as ASCII characters
};

// "le", "be", "bcd", "ascii", "hex".
std::optional<SerialEncoding> SerialEncodingNamed(std::string_view name);
std::string_view SerialEncodingName(SerialEncoding encoding);

// The largest number `length` bytes hold in the encoding (at most 2^64 - 1).
std::uint64_t LargestSerial(SerialEncoding encoding, std::size_t length);

// Exactly `length` bytes, zero-padded; none for a number that does not fit.
std::optional<std::string> EncodeSerial(std::uint64_t number, SerialEncoding encoding,
                                        std::size_t length);

// A copy of `image` with `bytes` from `address` on, which the caller has
// checked lie inside it.
std::string PatchSerial(std::string_view image, std::size_t address, std::string_view bytes);

}  // namespace zev::station
