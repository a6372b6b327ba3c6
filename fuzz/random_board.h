// The program against a board and an operator that are the fuzz input: the
// real platform models of the scenario harness (screen, scripted keyboard,
// fake clock, memory files), with a serial line and a waiter of its own that
// turn the input's events into board bytes, keys and time whenever the
// program waits. When the input is spent, a wait that needs something throws
// test::WaitNeverEnds, which ends the run as a board that stopped talking.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/program.h"
#include "fuzz/board_events.h"
#include "fuzz/fuzz_input.h"
#include "platform/serial_link.h"
#include "platform/tones.h"
#include "tests/support/scenario.h"

namespace zev::fuzz {

// The host's end of the line: what the board sent waits in the ring.
class RandomLine : public SerialLink {
 public:
  void Write(std::string_view bytes) override;
  std::size_t BytesWaiting() override { return ring_.size(); }
  std::string Read(std::size_t n) override;

  void Arrive(std::string_view bytes) { ring_ += bytes; }
  // The last bytes the host wrote, at most n of them.
  std::string_view LastSent(std::size_t n) const;
  // Every byte the host has read, in order.
  const std::string& Taken() const { return taken_; }
  void FailNextRead(ErrorNumber number) { readFailure_ = number; }
  void FailNextWrite(ErrorNumber number) { writeFailure_ = number; }

 private:
  std::string ring_;
  std::string sent_;
  std::string taken_;
  std::optional<ErrorNumber> readFailure_;
  std::optional<ErrorNumber> writeFailure_;
};

class RandomWaiter : public Waiter {
 public:
  RandomWaiter(FuzzInput& input, test::FakeClock& clock, test::ScriptedKeyboard& keys,
               RandomLine& line)
      : input_(input), clock_(clock), keys_(keys), line_(line) {}
  void Wait(WakeOn wake, std::optional<Micros> deadline) override;

 private:
  void NextEvent(std::optional<Micros> deadline);
  void Press(std::string_view key);

  FuzzInput& input_;
  test::FakeClock& clock_;
  test::ScriptedKeyboard& keys_;
  RandomLine& line_;
  long waits_ = 0;
};

// The files every run finds, whatever the input, as (name, contents).
const std::vector<std::pair<std::string, std::string>>& CommonFiles();
// Those, then the input's own file, the newest of its extension.
void PutFiles(test::MemoryFileStore& files, const RunSetup& setup);

class RandomBoard {
 public:
  // Reads the set-up from the input; the rest is events.
  explicit RandomBoard(FuzzInput& input);

  const RunSetup& Setup() const { return setup_; }
  Program& program() { return program_; }
  test::MemoryFileStore& files() { return files_; }
  const RandomLine& line() const { return line_; }
  // The set-up's operation, until it returns or throws.
  void Run();

 private:
  class Opener : public SerialOpener {
   public:
    explicit Opener(RandomLine& line) : line_(line) {}
    std::unique_ptr<SerialLink> Open(const std::string& portArgument) override;

   private:
    RandomLine& line_;
  };

  FuzzInput& input_;
  RunSetup setup_;
  test::FakeClock clock_;
  TextScreen screen_;
  test::ScriptedKeyboard keys_;
  RandomLine line_;
  RandomWaiter waiter_;
  SilentSink sink_;
  TonePlayer tones_;
  test::MemoryFileStore files_;
  Opener opener_;
  Platform platform_;
  Program program_;
};

}  // namespace zev::fuzz
