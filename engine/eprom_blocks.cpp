/*
 * Prepares a file for EPROM programming: limits what is read, cuts it into padded blocks with
 * their checksums, and finds data beyond the device's size.
 */
#include "engine/eprom_blocks.h"

#include <algorithm>
#include <array>

#include "device/eprom_types.h"
#include "engine/checksum.h"

namespace zev::engine {

namespace {

constexpr char kErasedByte = '\xFF';

}  // namespace

std::string ReadEpromImage(InputFile& file) { return file.Read(kLargestEpromSize); }

// Blocks count from 1. Of a 100-byte image, block 2 holds bytes 64 to 99 and 28 bytes of FF. The
// start is clamped because substr throws beyond the end.
std::string EpromBlock(std::string_view image, int blockNumber) {
  const std::size_t start = static_cast<std::size_t>(blockNumber - 1) * kEpromProgramBlockSize;
  std::string block(image.substr(std::min(start, image.size()), kEpromProgramBlockSize));
  block.resize(kEpromProgramBlockSize, kErasedByte);
  return block;
}

// Trailing FF bytes are no loss, as an erased EPROM already reads so.
std::optional<std::size_t> FirstLostByte(std::string_view image, std::size_t size) {
  if (image.size() <= size) return std::nullopt;
  const std::size_t first = image.find_first_not_of(kErasedByte, size);
  if (first == std::string_view::npos) return std::nullopt;
  return first;
}

std::string BlockChecksum(std::string_view block) {
  unsigned long sum = 0;
  // Without the cast, a signed char would add FF as -1.
  for (char byte : block) sum += static_cast<unsigned char>(byte);
  return ChecksumText(sum);
}

}  // namespace zev::engine
