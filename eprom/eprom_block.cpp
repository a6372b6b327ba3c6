/*
 * Cuts an EPROM image into the fixed-size blocks that programming sends, and computes the checksum
 * expected for each.
 */
#include "eprom/eprom_block.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "link/protocol.h"

namespace zev {

namespace {

constexpr std::array<EpromType, 3> kEpromTypes = {{
    {protocol::kType27C64, "27C64", 128},
    {protocol::kType27C128, "27C128", 256},
    {protocol::kType27C256, "27C256", 512},
}};

constexpr char kErasedByte = '\xFF';

}  // namespace

std::optional<EpromType> EpromTypeFor(std::string_view character) {
  if (character.size() != 1) return std::nullopt;
  for (const EpromType& type : kEpromTypes) {
    if (type.character == character.front()) return type;
  }
  return std::nullopt;
}

std::string ReadEpromImage(InputFile& file) { return file.Read(kLargestEpromBytes); }

std::string EpromBlock(std::string_view image, int blockNumber) {
  // Block 2 of a 100-byte image starts at 64 and gets 36 bytes plus 28 of 255. The clamp below
  // matters because substr throws when the start lies past the end.
  const std::size_t start = static_cast<std::size_t>(blockNumber - 1) * protocol::kEpromBlockSize;
  std::string block(image.substr(std::min(start, image.size()), protocol::kEpromBlockSize));
  block.resize(protocol::kEpromBlockSize, kErasedByte);
  return block;
}

// The largest sum, 64 times 255, is 16320 or 3FC0, so four digits are enough.
std::string BlockChecksum(std::string_view block) {
  unsigned long sum = 0;
  for (char byte : block) sum += static_cast<unsigned char>(byte);
  return ChecksumText(sum);
}

}  // namespace zev
