// An EPROM image for programming EPR2 and the bytes the board must receive
// for it, for the engine's and the console's tests of that programming.
#pragma once

#include <cstddef>
#include <string>

namespace zev::test {

// Bytes that are never all 255 and differ from block to block.
inline std::string Image(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 64) % 251);
  return data;
}

// Block b (from 0) as the board must receive it: 64 bytes of the image, 255 past its end.
inline std::string Block(const std::string& image, std::size_t b) {
  std::string block = b * 64 < image.size() ? image.substr(b * 64, 64) : std::string();
  block.resize(64, '\xFF');
  return block;
}

// The handshake, then each accepted block followed by the host's "O".
inline std::string Traffic(const std::string& image, std::size_t blocks) {
  std::string sent = "P2";
  for (std::size_t b = 0; b < blocks; ++b) sent += Block(image, b) + "O";
  return sent;
}

}  // namespace zev::test
