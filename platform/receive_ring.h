// The 32767-byte receive buffer of a port, filled from the kernel whenever
// data arrives and emptied by the program's reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

constexpr std::size_t kReceiveRingSize = 32767;

class ReceiveRing {
 public:
  std::size_t Count() const { return count_; }
  std::size_t Room() const { return bytes_.size() - count_; }
  // Appends at most Room() bytes of `bytes`; the caller reads no more than that.
  void Append(std::string_view bytes);
  // Takes up to n bytes, oldest first.
  std::string Take(std::size_t n);

 private:
  std::vector<char> bytes_ = std::vector<char>(kReceiveRingSize);
  std::size_t head_ = 0;  // next byte to read
  std::size_t count_ = 0;
};

}  // namespace zev
