// The EPROM types the board reports, and the 64-byte blocks that programming
// takes from an image file, with the checksum the board must echo for each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_store.h"

namespace zev {

struct EpromType {
  char character;         // as the board reports it
  std::string_view name;  // "27C64" ...
  int blockCount;         // 64-byte programming blocks
};

// The type for a type character, or nothing for one the board should never send.
std::optional<EpromType> EpromTypeFor(std::string_view character);

// The next block of the file: 64 bytes, completed with 255 once the file runs
// out. Reads no more than one block at a time.
std::string ReadEpromBlock(InputFile& file);

// The sum of the block's bytes as the 4 upper-case hexadecimal digits the
// board echoes.
std::string BlockChecksum(std::string_view block);

}  // namespace zev
