// Helpers of the MACH scenario tests: .MAC files built by the layout's rules
// from device values in read order, a tap on the serial link that watches
// every poll and read, and one programming run against the board.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/front_end.h"
#include "engine/read_device.h"
#include "mach/program_mach.h"
#include "tests/support/checks.h"
#include "tests/support/scenario.h"

namespace zev::test {

constexpr int kRows = 61;
constexpr int kRowCells = 72;
constexpr std::size_t kCells = 4392;

// The image of a device whose values are all `value`, for the board's variant.
inline std::string UniformImageFile(int model, std::uint8_t value) {
  const std::vector<std::uint8_t> values(kCells, value);
  return model == 131 ? Mac131File(values) : Mac130File(values);
}

// The image of an erased device (every value 15).
inline std::string BlankImageFile(int model) { return UniformImageFile(model, 15); }

// Watches the program's side of the line: every poll of the waiting count
// (with the time and the tones played so far) and every read.
class Tap : public SerialLink {
 public:
  struct Poll {
    Micros at;
    std::size_t tones;
    std::size_t taken;  // bytes the program had read before this poll
  };

  Tap(std::unique_ptr<SerialLink> inner, Scenario& s) : inner_(std::move(inner)), s_(s) {}

  void Write(std::string_view bytes) override { inner_->Write(bytes); }
  std::size_t BytesWaiting() override {
    // A wait that never sleeps would loop for ever on the virtual clock.
    if (polls.size() > kPollLimit) throw std::logic_error("the program polls without waiting");
    polls.push_back({s_.clock().Now(), s_.Tones().size(), taken.size()});
    return inner_->BytesWaiting();
  }
  std::string Read(std::size_t n) override {
    std::string bytes = inner_->Read(n);
    taken += bytes;
    if (onRead) onRead(bytes);
    return bytes;
  }

  std::vector<Poll> polls;
  std::string taken;  // everything the program read, in order
  std::function<void(std::string_view)> onRead;

 private:
  static constexpr std::size_t kPollLimit = 200000;
  std::unique_ptr<SerialLink> inner_;
  Scenario& s_;
};

// After Start(): the program talks through a tap.
inline Tap& InstallTap(Scenario& s) {
  Tap* tap = nullptr;
  s.wrapLink = [&s, &tap](std::unique_ptr<SerialLink> inner) {
    auto wrapped = std::make_unique<Tap>(std::move(inner), s);
    tap = wrapped.get();
    return wrapped;
  };
  s.Reopen();
  return *tap;
}

// Makes a key waiting at once, as if pressed this instant.
inline void PressNow(Scenario& s, std::string key) {
  s.keys().PressAt(s.clock().Now(), std::move(key));
  s.keys().ReleaseTimedKeys(s.clock().Now());
}

// The device's values as the board sends them to "L" "M", in read order.
inline std::vector<std::uint8_t> ReadMachThroughLine(sim::BoardConfig config) {
  Scenario s(std::move(config));
  s.Start();
  ConsoleFrontEnd frontEnd(s.program());
  const auto reading = engine::ReadMach(s.program().board, frontEnd);
  if (!reading.Ok() || s.line().Sent() != "LM") throw std::logic_error("the board was not read");
  return reading.Value().values;
}

// One programming run: IMAGE.MAC in the store, the keys scripted, a tap on
// the line.
struct MachRun {
  MachRun(sim::BoardConfig config, std::string file, std::string_view keys = "\r ")
      : s(std::move(config)) {
    s.files().Put("IMAGE.MAC", std::move(file));
    s.keys().Type(keys);
    s.Start();
    tap = &InstallTap(s);
  }
  std::optional<int> Run() {
    return ExitStatusOf([this] { ProgramMach(s.program()); });
  }

  Scenario s;
  Tap* tap = nullptr;
};

// What the host sends for `blocks` accepted blocks of the same bytes.
inline std::string AcceptedBlocks(const std::string& block, int blocks) {
  std::string sent;
  for (int n = 0; n < blocks; ++n) sent += block + "O";
  return sent;
}

inline sim::BoardConfig Model(int model) {
  sim::BoardConfig config;
  config.model = model;
  return config;
}

}  // namespace zev::test
