// Socket contents the tests and zevboard start a board with.
#include <algorithm>

#include "device/eprom_types.h"
#include "device/mach_geometry.h"
#include "sim/board.h"

namespace zev::sim {

namespace {
constexpr char kErased = '\xFF';
}  // namespace

// Plain EpromType is the simulator's enum here, so the device's type is spelt zev::EpromType. The
// indices rely on kEpromTypes listing 27C64, 27C128 and 27C256 in that order.
const zev::EpromType* TypeOf(EpromType type) {
  switch (type) {
    case EpromType::kEmpty:
      return nullptr;
    case EpromType::k27C64:
      return &kEpromTypes[0];
    case EpromType::k27C128:
      return &kEpromTypes[1];
    case EpromType::k27C256:
      return &kEpromTypes[2];
  }
  return nullptr;
}

std::size_t EpromSize(EpromType type) {
  const zev::EpromType* known = TypeOf(type);
  return known == nullptr ? 0 : known->size;
}

// An empty socket has size 0 and so gets an empty string.
EpromSocket BlankEprom(EpromType type) {
  return EpromSocket{type, std::string(EpromSize(type), kErased)};
}

EpromSocket PatternEprom(EpromType type) {
  EpromSocket socket = BlankEprom(type);
  for (std::size_t i = 0; i < socket.contents.size(); ++i) {
    // 7 is odd, so all 256 byte values occur before the pattern repeats: 3, 10, 17, up to 255 at
    // 36, then 6 at 37.
    socket.contents[i] = static_cast<char>((i * 7 + 3) % 256);
  }
  return socket;
}

EpromSocket EpromFromBytes(EpromType type, std::string_view bytes) {
  EpromSocket socket = BlankEprom(type);
  // Bytes beyond the part are dropped; a short input leaves the rest erased.
  const std::size_t n = std::min(bytes.size(), socket.contents.size());
  std::copy_n(bytes.begin(), n, socket.contents.begin());
  return socket;
}

std::vector<std::uint8_t> BlankMach() {
  return std::vector<std::uint8_t>(kMachCells, kMachErasedValue);
}

std::vector<std::uint8_t> PatternMach() {
  std::vector<std::uint8_t> mach(kMachCells);
  for (std::size_t i = 0; i < mach.size(); ++i) {
    mach[i] = static_cast<std::uint8_t>((i * 7 + 3) % 16);
  }
  return mach;
}

std::vector<std::uint8_t> ZeroMach() { return std::vector<std::uint8_t>(kMachCells, 0); }

std::optional<std::vector<std::uint8_t>> MachFromValues(std::string_view values) {
  std::vector<std::uint8_t> mach = BlankMach();
  const std::size_t n = std::min(values.size(), mach.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto value = static_cast<std::uint8_t>(values[i]);
    // The unsigned cast keeps characters from 0x80 up from passing as negative numbers. One bad
    // value refuses the whole, but values past the last cell are not looked at.
    if (value > kMachErasedValue) {
      return std::nullopt;
    }
    mach[i] = value;
  }
  return mach;
}

}  // namespace zev::sim
