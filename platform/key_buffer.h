// Keys typed ahead, held as the PC keyboard holds them: a few in order, and
// the ones beyond its room dropped, so that a key held down during a long
// transfer does not replay for minutes afterwards.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace zev {

class KeyBuffer {
 public:
  // The PC's buffer holds 15 keys; one more does no harm.
  static constexpr std::size_t kCapacity = 16;

  // False when the buffer is full and the key is dropped.
  bool Push(std::string key) {
    if (keys_.size() >= kCapacity) return false;
    keys_.push_back(std::move(key));
    return true;
  }
  std::optional<std::string> Pop() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  bool Empty() const { return keys_.empty(); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace zev
