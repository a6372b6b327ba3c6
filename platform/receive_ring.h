// The 32767-byte receive buffer of a port, filled from the kernel whenever
// data arrives and emptied by the program's reads.
#pragma once

#include <algorithm>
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
  void Append(std::string_view bytes) {
    const std::size_t size = std::min(bytes.size(), Room());
    for (std::size_t i = 0; i < size; ++i) {
      bytes_[(head_ + count_ + i) % bytes_.size()] = bytes[i];
    }
    count_ += size;
  }
  // Takes up to n bytes, oldest first.
  std::string Take(std::size_t n) {
    const std::size_t taken = std::min(n, count_);
    std::string bytes(taken, '\0');
    for (std::size_t i = 0; i < taken; ++i) bytes[i] = bytes_[(head_ + i) % bytes_.size()];
    head_ = (head_ + taken) % bytes_.size();
    count_ -= taken;
    return bytes;
  }

 private:
  std::vector<char> bytes_ = std::vector<char>(kReceiveRingSize);
  std::size_t head_ = 0;  // next byte to read
  std::size_t count_ = 0;
};

}  // namespace zev
