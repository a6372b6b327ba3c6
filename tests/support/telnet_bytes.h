// Telnet bytes, written out by hand: IAC 255, DONT 254, DO 253, WONT 252,
// WILL 251, SB 250, SE 240; options BINARY 0, ECHO 1, SGA 3, COM-PORT 44.
#pragma once

#include <initializer_list>
#include <string>

namespace zev::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// IAC SB 44 <bytes> IAC SE
inline std::string Sub(std::initializer_list<int> values) {
  return Bytes({255, 250, 44}) + Bytes(values) + Bytes({255, 240});
}

inline std::string AllByteValues() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

}  // namespace zev::test
