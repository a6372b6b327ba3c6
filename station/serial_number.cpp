/*
 * Turns a serial number into a fixed count of bytes by treating each encoding as a positional
 * system with one digit a byte. DigitBase and DigitByte hold what differs between encodings;
 * LargestSerial and EncodeSerial share them, so the limit the one reports is the limit the other
 * accepts.
 */
#include "station/serial_number.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zev::station {

namespace {

struct EncodingName {
  SerialEncoding encoding;
  std::string_view name;
};

constexpr std::array<EncodingName, 5> kNames = {{{SerialEncoding::kLittleEndian, "le"},
                                                 {SerialEncoding::kBigEndian, "be"},
                                                 {SerialEncoding::kBcd, "bcd"},
                                                 {SerialEncoding::kAscii, "ascii"},
                                                 {SerialEncoding::kHex, "hex"}}};

// Each byte holds one digit of this base.
std::uint64_t DigitBase(SerialEncoding encoding) {
  switch (encoding) {
    case SerialEncoding::kLittleEndian:
    case SerialEncoding::kBigEndian:
      return 256;
    case SerialEncoding::kBcd:
      return 100;
    case SerialEncoding::kAscii:
      return 10;
    case SerialEncoding::kHex:
      return 16;
  }
  return 256;
}

char DigitByte(SerialEncoding encoding, std::uint64_t digit) {
  switch (encoding) {
    case SerialEncoding::kBcd:
      // The digit is 0 to 99 here: 42 becomes 0x42.
      return static_cast<char>(((digit / 10) << 4) | (digit % 10));
    case SerialEncoding::kAscii:
      return static_cast<char>('0' + digit);
    case SerialEncoding::kHex:
      return "0123456789ABCDEF"[digit];
    default:
      return static_cast<char>(digit);
  }
}

}  // namespace

std::optional<SerialEncoding> SerialEncodingNamed(std::string_view name) {
  for (const EncodingName& entry : kNames) {
    if (entry.name == name) return entry.encoding;
  }
  return std::nullopt;
}

std::string_view SerialEncodingName(SerialEncoding encoding) {
  for (const EncodingName& entry : kNames) {
    if (entry.encoding == encoding) return entry.name;
  }
  return "";
}

std::uint64_t LargestSerial(SerialEncoding encoding, std::size_t length) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t base = DigitBase(encoding);
  // base^length - 1, held at 2^64 - 1 once it would pass it.
  std::uint64_t limit = 1;
  for (std::size_t digit = 0; digit < length; ++digit) {
    // Tested before multiplying, which would wrap. Eight binary bytes: after seven rounds limit is
    // 2^56, above kMost / 256 = 2^56 - 1, so the answer is 2^64 - 1.
    if (limit > kMost / base) return kMost;
    limit *= base;
  }
  return limit - 1;
}

std::optional<std::string> EncodeSerial(std::uint64_t number, SerialEncoding encoding,
                                        std::size_t length) {
  const std::uint64_t base = DigitBase(encoding);
  // Padding is the encoding's own zero: the character '0' for ASCII and hex, a zero byte
  // otherwise.
  std::string bytes(length, DigitByte(encoding, 0));
  // Fills from the last byte back, least significant digit first. 1234 as BCD in 3 bytes: 34 goes
  // to byte 2, 12 to byte 1, and byte 0 keeps its padding, giving 00 12 34.
  for (std::size_t at = length; at > 0 && number != 0; --at) {
    bytes[at - 1] = DigitByte(encoding, number % base);
    number /= base;
  }
  // A remainder means the bytes ran out: 256 in one binary byte leaves 1.
  if (number != 0) return std::nullopt;
  if (encoding == SerialEncoding::kLittleEndian) std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

std::string PatchSerial(std::string_view image, std::size_t address, std::string_view bytes) {
  std::string patched(image);
  // The range must lie inside the image: bytes running past its end would lengthen the copy, and
  // an address beyond the end throws.
  patched.replace(address, bytes.size(), bytes);
  return patched;
}

}  // namespace zev::station
