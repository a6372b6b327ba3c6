// The EPROM types the board reports, the image file as programming reads it,
// and the 64-byte blocks taken from it, with the checksum the board must
// echo for each.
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

// The most of a file that programming can send: a 27C256, 512 blocks.
constexpr std::size_t kLargestEpromBytes = 32768;

// The file's first kLargestEpromBytes (all of a shorter one). It is read
// before the board is told anything, and a huge file no further than that.
std::string ReadEpromImage(InputFile& file);

// Block n, counted from 1, of the image: 64 bytes, completed with 255 past
// the image's end.
std::string EpromBlock(std::string_view image, int blockNumber);

// The sum of the block's bytes as the 4 upper-case hexadecimal digits the
// board echoes.
std::string BlockChecksum(std::string_view block);

}  // namespace zev
