/*
 * Keeps received bytes in a fixed circular buffer: Append writes behind the unread bytes, Take
 * frees them from the front.
 */
#include "platform/receive_ring.h"

#include <algorithm>

namespace zev {

void ReceiveRing::Append(std::string_view bytes) {
  const std::size_t size = std::min(bytes.size(), Room());
  for (std::size_t i = 0; i < size; ++i) {
    // With head_ 32760 and count_ 10, the first byte wraps to index 3.
    bytes_[(head_ + count_ + i) % bytes_.size()] = bytes[i];
  }
  count_ += size;
}

std::string ReceiveRing::Take(std::size_t n) {
  const std::size_t taken = std::min(n, count_);
  std::string bytes(taken, '\0');
  for (std::size_t i = 0; i < taken; ++i) bytes[i] = bytes_[(head_ + i) % bytes_.size()];
  head_ = (head_ + taken) % bytes_.size();
  count_ -= taken;
  return bytes;
}

}  // namespace zev
