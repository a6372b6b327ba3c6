// A host for the board model in tests: sends bytes at a virtual time and
// collects what the board answers, with the time each byte is due.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/board.h"

namespace zev::sim::test {

class Host {
 public:
  explicit Host(BoardConfig config = {}) : board(std::move(config)) {}

  // Sends the bytes at the current time, all at once, and returns everything
  // the board answers to them; the clock moves on to its last byte.
  std::string Send(std::string_view bytes) {
    for (char c : bytes) {
      board.Receive(c, now);
    }
    return Drain();
  }

  // Sends the parts one after the other, each once the board has answered
  // the one before, and returns all the answers.
  std::string SendEach(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
      out += Send(part);
    }
    return out;
  }

  // Everything queued, in order; the clock moves on to the last byte's time.
  std::string Drain() {
    std::string out;
    while (const auto due = board.NextOutputDue()) {
      now = std::max(now, *due);
      const std::string taken = board.TakeDue(now);
      dueTimes.insert(dueTimes.end(), taken.size(), now);
      out += taken;
    }
    return out;
  }

  Board board;
  Micros now = 0;
  // The due time of every byte drained so far.
  std::vector<Micros> dueTimes;
};

inline std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

}  // namespace zev::sim::test
