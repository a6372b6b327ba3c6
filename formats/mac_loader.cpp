#include "formats/mac_loader.h"

#include <algorithm>
#include <string>

namespace zev {

namespace {

struct LoadRule {
  std::size_t loadLimit;  // cells the file may fill
  std::size_t padEnd;     // cells before this one are padded when the file is short
};

constexpr LoadRule kRule130 = {8785, 8785};
// A 131 image has no length limit of its own; the table's size is the limit,
// so a longer file can never write past it.
constexpr LoadRule kRule131 = {kMachImageCapacity, 8133};
static_assert(kRule130.loadLimit <= kMachImageCapacity && kRule131.padEnd <= kMachImageCapacity);

// Large enough to load an image in a few reads, small enough that an
// oversized file is never held whole.
constexpr std::size_t kChunkSize = 4096;
constexpr std::uint16_t kPadCell = 255;

}  // namespace

std::string_view MacSignature(BoardModel model) {
  return model == BoardModel::k131 ? "ZEV131 " : "ZEV130 ";
}

bool MacHeaderAccepted(std::string_view header, BoardModel model) {
  return header.substr(0, kMacSignatureLength) == MacSignature(model);
}

std::size_t LoadMacBody(InputFile& body, BoardModel model, MachImageTable& table) {
  const LoadRule rule = model == BoardModel::k131 ? kRule131 : kRule130;
  std::size_t filled = 0;
  while (filled < rule.loadLimit) {
    const std::size_t asked = std::min(kChunkSize, rule.loadLimit - filled);
    const std::string chunk = body.Read(asked);
    for (char byte : chunk) table[filled++] = static_cast<unsigned char>(byte);
    if (chunk.size() < asked) break;
  }
  if (filled < rule.padEnd) {
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(filled),
              table.begin() + static_cast<std::ptrdiff_t>(rule.padEnd), kPadCell);
  }
  return filled;
}

bool LoadMac(InputFile& file, BoardModel model, MachImageTable& table) {
  if (!MacHeaderAccepted(file.Read(kMacHeaderLength), model)) return false;
  LoadMacBody(file, model, table);
  return true;
}

}  // namespace zev
