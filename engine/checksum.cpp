#include "engine/checksum.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zev::engine {

std::string ChecksumText(unsigned long sum) {
  char text[8];
  std::snprintf(text, sizeof text, "%04lX", sum & 0xFFFFUL);
  return text;
}

bool SameReadingChecksum(std::string_view board, std::string_view own) {
  return std::equal(board.begin(), board.end(), own.begin(), own.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  });
}

}  // namespace zev::engine
