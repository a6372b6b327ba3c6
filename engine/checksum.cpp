/*
 * Writes byte sums as checksum text and compares two such texts.
 */
#include "engine/checksum.h"

#include <algorithm>
#include <cctype>

#include "device/hex_text.h"

namespace zev::engine {

// A sum of 0x12345 gives "2345".
std::string ChecksumText(unsigned long sum) { return HexText(sum & 0xFFFF, 4); }

// Texts of different lengths never match, even if one begins the other.
bool SameReadingChecksum(std::string_view board, std::string_view own) {
  return std::equal(board.begin(), board.end(), own.begin(), own.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  });
}

}  // namespace zev::engine
