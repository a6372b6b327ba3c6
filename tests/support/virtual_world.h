// The virtual world the program's tests run in: a clock that jumps to the
// next event, scripted keys, the line to the simulated board in-process with
// the host's receive ring, and the wait that advances the clock. No screen:
// the engine's tests use it alone, the console's through the scenario.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/error_number.h"
#include "platform/keyboard.h"
#include "platform/serial_link.h"
#include "platform/time.h"
#include "platform/waiter.h"
#include "sim/board.h"

namespace zev::test {

// Raised when the program waits for something that can never come: the test
// fails with what the program had shown instead of hanging.
class WaitNeverEnds : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class FakeClock : public Clock {
 public:
  Micros Now() const override { return now_; }
  double SecondsSinceMidnight() const override {
    return 12 * 3600.0 + static_cast<double>(now_) / kMicrosPerSecond;
  }
  void AdvanceTo(Micros t) {
    if (t > now_) now_ = t;
  }

 private:
  Micros now_ = 0;
};

// Keys are pressed when the program waits for the operator and the board has
// nothing more to say ("idle" keys), or at a fixed virtual time.
class ScriptedKeyboard : public Keyboard {
 public:
  // Each character of `text` is one key.
  void Type(std::string_view text);
  void Press(std::string key);
  void PressAt(Micros when, std::string key);

  std::optional<std::string> ReadKey() override;
  bool KeyWaiting() const override { return !available_.empty(); }

  bool HasIdleKey() const { return !idle_.empty(); }
  void ReleaseIdleKey();
  std::optional<Micros> NextTimedKey() const;
  void ReleaseTimedKeys(Micros now);
  std::size_t KeysLeft() const { return idle_.size() + timed_.size() + available_.size(); }

  std::function<void()> onKeyRead;

 private:
  std::deque<std::string> idle_;
  std::multimap<Micros, std::string> timed_;
  std::deque<std::string> available_;
};

// The line between the host and the in-process board, with the host's
// receive ring.
class SimLine {
 public:
  SimLine(sim::Board& board, const Clock& clock) : board_(board), clock_(clock) {}

  void Write(std::string_view bytes);
  std::size_t BytesWaiting();
  std::string Read(std::size_t n);
  std::optional<Micros> NextArrival() const;

  // The next read fails with this error (57 line error, 69 overflow, ...);
  // with `readsBefore`, the read after that many more: a line error at any
  // step of an exchange.
  void FailNextRead(ErrorNumber number, std::size_t readsBefore = 0) {
    pendingFailure_ = number;
    readsBeforeFailure_ = readsBefore;
  }
  // The next write fails with this error (24 when the board is not ready).
  void FailNextWrite(ErrorNumber number) { pendingWriteFailure_ = number; }
  // The board's device goes away once it has delivered `bytes` more bytes:
  // nothing more arrives, and writes fail as on a hung-up line (57).
  void LoseAfter(std::size_t bytes) { lossAfter_ = bytes; }
  bool LineLost() const { return lossAfter_ == 0; }
  // Once the board has delivered `after` more bytes, `byte` keeps coming
  // behind whatever it sends, as from a device gone mad: there is always
  // more waiting.
  void Flood(char byte, std::size_t after = 0) {
    flood_ = byte;
    floodAfter_ = after;
  }
  // From `from` on, `byte` comes every `every`, for ever, behind whatever the
  // board sends: a device gone mad that is never quiet for longer.
  void Trickle(char byte, Micros from, Micros every) {
    trickle_ = byte;
    nextTrickle_ = from;
    trickleEvery_ = every;
  }
  // The device is there again, its receive buffer empty.
  void PlugBackIn() {
    lossAfter_.reset();
    ring_.clear();
  }
  const std::string& Sent() const { return sent_; }
  // Reads the host has made so far, and the bytes they took.
  std::size_t Reads() const { return reads_; }
  std::size_t BytesRead() const { return bytesRead_; }
  // Bytes that arrive as if the board had sent them earlier.
  void Inject(std::string_view bytes) { ring_ += bytes; }
  // Bytes the host writes that never reach the board (a cut line, or a board
  // that ignores a command).
  std::string dropped;
  bool cut = false;

 private:
  void Deliver();

  sim::Board& board_;
  const Clock& clock_;
  std::string ring_;
  std::string sent_;
  std::optional<ErrorNumber> pendingFailure_;
  std::size_t readsBeforeFailure_ = 0;
  std::size_t reads_ = 0;
  std::size_t bytesRead_ = 0;
  std::optional<char> trickle_;
  Micros nextTrickle_ = 0;
  Micros trickleEvery_ = 0;
  std::optional<ErrorNumber> pendingWriteFailure_;
  std::optional<std::size_t> lossAfter_;
  std::optional<char> flood_;
  std::size_t floodAfter_ = 0;
};

// The host's end of the line as the serial link the program opens.
class SimLink : public SerialLink {
 public:
  explicit SimLink(SimLine& line) : line_(line) {}
  void Write(std::string_view bytes) override { line_.Write(bytes); }
  std::size_t BytesWaiting() override { return line_.BytesWaiting(); }
  std::string Read(std::size_t n) override { return line_.Read(n); }
  bool LineLost() const override { return line_.LineLost(); }

 private:
  SimLine& line_;
};

class VirtualWaiter : public Waiter {
 public:
  // `describe` tells what the program had shown when a wait fails the test.
  VirtualWaiter(FakeClock& clock, ScriptedKeyboard& keys, SimLine& line,
                std::function<std::string()> describe)
      : clock_(clock), keys_(keys), line_(line), describe_(std::move(describe)) {}
  void Wait(WakeOn wake, std::optional<Micros> deadline) override;
  // A loop that takes input without waiting must yield on every pass; one
  // that never stops, with the virtual clock standing still, fails the test
  // as a wait that never ends (a signal would still have ended it).
  void Yield() override;

  // An ending signal (SIGINT, SIGTERM...) at this virtual time: from then on
  // every wait and yield ends the program with 128 + signal, as the real
  // waits do, unless the stop is held.
  void SignalAt(Micros when, int signal) {
    signalAt_ = when;
    signal_ = signal;
  }
  // A new run of the program: no signal has come.
  void ForgetSignal() { signalAt_.reset(); }
  void HoldStop(bool held) override {
    held_ = held;
    stopWoke_ = false;
  }
  bool StopPending() const override { return signalAt_ && clock_.Now() >= *signalAt_; }
  void EndIfStopped() override;

 private:
  FakeClock& clock_;
  ScriptedKeyboard& keys_;
  SimLine& line_;
  std::function<std::string()> describe_;
  Micros yieldedAt_ = -1;
  long yieldsSinceTimeMoved_ = 0;
  std::optional<Micros> signalAt_;
  int signal_ = 0;
  bool held_ = false;
  bool stopWoke_ = false;
};

}  // namespace zev::test
