// The image file as programming reads it, and the 64-byte blocks taken from
// it, with the checksum the board must echo for each.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_store.h"

namespace zev::engine {

// The file's first kLargestEpromSize (all of a shorter one). It is read
// before the board is told anything, and a huge file no further than that.
std::string ReadEpromImage(InputFile& file);

// Block n, counted from 1, of the image: 64 bytes, completed with 255 past
// the image's end.
std::string EpromBlock(std::string_view image, int blockNumber);

// The offset of the first byte at or past `size` that is not erased (255):
// what cutting the image to an EPROM of that size would lose.
std::optional<std::size_t> FirstLostByte(std::string_view image, std::size_t size);

// The sum of the block's bytes as the 4 upper-case hexadecimal digits the
// board echoes.
std::string BlockChecksum(std::string_view block);

}  // namespace zev::engine
