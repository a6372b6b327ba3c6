// The EPROM types the board recognises, in one table: the character the board
// reports, the name the screens show, the size and the block counts.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zev {

// Programming sends an EPROM in blocks of 64 bytes; reading receives it in
// blocks of 256.
constexpr std::size_t kEpromProgramBlockSize = 64;
constexpr std::size_t kEpromReadBlockSize = 256;

struct EpromType {
  char character;         // as the board reports it
  std::string_view name;  // "27C64" ...
  std::size_t size;       // bytes

  constexpr int ProgramBlocks() const { return static_cast<int>(size / kEpromProgramBlockSize); }
  constexpr int ReadBlocks() const { return static_cast<int>(size / kEpromReadBlockSize); }
};

inline constexpr std::array<EpromType, 3> kEpromTypes = {{
    {'1', "27C64", 8192},
    {'2', "27C128", 16384},
    {'3', "27C256", 32768},
}};

// The largest EPROM, and so the most of a file that programming can send.
constexpr std::size_t kLargestEpromSize = kEpromTypes.back().size;

// The type for a character the board reports, or nullptr for one it should
// never send.
constexpr const EpromType* FindEpromType(char character) {
  for (const EpromType& type : kEpromTypes) {
    if (type.character == character) return &type;
  }
  return nullptr;
}

}  // namespace zev
