#include "engine/checksum.h"

#include <cstdio>

namespace zev::engine {

std::string ChecksumText(unsigned long sum) {
  char text[8];
  std::snprintf(text, sizeof text, "%04lX", sum & 0xFFFFUL);
  return text;
}

}  // namespace zev::engine
