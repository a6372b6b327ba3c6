/*
 * Runs a program against simulated time: nothing sleeps, and VirtualWaiter::Wait moves the clock
 * straight to the next event it may wake for. A pass of Wait releases the keys that are due, tests
 * the wake conditions, then picks the earliest of deadline, board output, signal and timed key.
 * SimLine hands written bytes to the board at the current virtual time and moves output that is
 * due into ring_, from which Read takes it. A wait with no event left throws WaitNeverEnds.
 */
#include "tests/support/virtual_world.h"

#include <algorithm>

namespace zev::test {

namespace {
// A run that passes this much virtual time is stuck in a loop of waits.
constexpr Micros kVirtualTimeLimit = 3600 * kMicrosPerSecond;
}  // namespace

void ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) idle_.emplace_back(1, c);
}

void ScriptedKeyboard::Press(std::string key) { idle_.push_back(std::move(key)); }

void ScriptedKeyboard::PressAt(Micros when, std::string key) {
  timed_.emplace(when, std::move(key));
}

std::optional<std::string> ScriptedKeyboard::ReadKey() {
  if (available_.empty()) return std::nullopt;
  // The callback runs before the key is handed over, so it sees the state from before the program
  // acts on it.
  if (onKeyRead) onKeyRead();
  std::string key = std::move(available_.front());
  available_.pop_front();
  return key;
}

void ScriptedKeyboard::ReleaseIdleKey() {
  available_.push_back(std::move(idle_.front()));
  idle_.pop_front();
}

std::optional<Micros> ScriptedKeyboard::NextTimedKey() const {
  if (timed_.empty()) return std::nullopt;
  return timed_.begin()->first;
}

void ScriptedKeyboard::ReleaseTimedKeys(Micros now) {
  while (!timed_.empty() && timed_.begin()->first <= now) {
    available_.push_back(std::move(timed_.begin()->second));
    timed_.erase(timed_.begin());
  }
}

void SimLine::Write(std::string_view bytes) {
  if (LineLost()) throw LostLine("line lost");
  if (pendingWriteFailure_) {
    const ErrorNumber number = *pendingWriteFailure_;
    pendingWriteFailure_.reset();
    throw RuntimeFailure(number);
  }
  // Cut and dropped bytes are recorded here too; a write that throws above records nothing.
  sent_ += bytes;
  for (char byte : bytes) {
    if (cut || dropped.find(byte) != std::string::npos) continue;
    board_.Receive(byte, clock_.Now());
  }
}

std::optional<Micros> SimLine::NextArrival() const {
  const std::optional<Micros> board = board_.NextOutputDue();
  if (!trickle_) return board;
  return board ? std::min(*board, nextTrickle_) : nextTrickle_;
}

void SimLine::Deliver() {
  if (LineLost()) return;
  // Catches up after a jump of the clock: with the next byte due at 100, a step of 10 and the
  // clock at 125, three bytes are added and the next is due at 130.
  for (; trickle_ && nextTrickle_ <= clock_.Now(); nextTrickle_ += trickleEvery_) {
    ring_ += *trickle_;
  }
  std::string due = board_.TakeDue(clock_.Now());
  // With 100 bytes left to deliver, 60 due leave 40; 60 more are cut to 40, the count reaches 0
  // and LineLost holds.
  if (lossAfter_ && due.size() >= *lossAfter_) due.resize(*lossAfter_);
  if (lossAfter_) *lossAfter_ -= due.size();
  ring_ += due;
  if (flood_ && floodAfter_ > 0) floodAfter_ -= std::min(floodAfter_, due.size());
  // A kernel buffer's worth is always there.
  if (flood_ && floodAfter_ == 0 && ring_.size() < 4096) {
    ring_.append(4096 - ring_.size(), *flood_);
  }
}

std::size_t SimLine::BytesWaiting() {
  Deliver();
  return ring_.size();
}

std::string SimLine::Read(std::size_t n) {
  ++reads_;
  Deliver();
  // With readsBefore 2, two reads pass and the third throws, taking nothing from ring_.
  if (pendingFailure_ && readsBeforeFailure_ > 0) {
    --readsBeforeFailure_;
  } else if (pendingFailure_) {
    const ErrorNumber number = *pendingFailure_;
    pendingFailure_.reset();
    throw RuntimeFailure(number);
  }
  std::string out = ring_.substr(0, n);
  ring_.erase(0, out.size());
  bytesRead_ += out.size();
  return out;
}

void VirtualWaiter::EndIfStopped() {
  if (!held_ && StopPending()) throw ProgramExit(128 + signal_);
}

void VirtualWaiter::Yield() {
  EndIfStopped();
  constexpr long kEndlessLoop = 1'000'000;
  // The count restarts when the clock has moved, so only yields at one standing time add up to the
  // limit.
  if (clock_.Now() != yieldedAt_) {
    yieldedAt_ = clock_.Now();
    yieldsSinceTimeMoved_ = 0;
  }
  if (++yieldsSinceTimeMoved_ > kEndlessLoop) {
    throw WaitNeverEnds("a loop takes input for ever:\n" + describe_());
  }
}

void VirtualWaiter::Wait(WakeOn wake, std::optional<Micros> deadline) {
  for (;;) {
    const Micros now = clock_.Now();
    EndIfStopped();
    // Reached only with the stop held: it wakes one wait, and later ones go on as usual until
    // HoldStop clears stopWoke_.
    if (StopPending() && !stopWoke_) {
      stopWoke_ = true;
      return;
    }
    keys_.ReleaseTimedKeys(now);
    if (wake.key && keys_.KeyWaiting()) return;
    if (wake.bytes > 0 && line_.BytesWaiting() >= wake.bytes) return;
    // As the real wait: what is awaited can never come on a dead line.
    if (wake.bytes > 0 && line_.LineLost()) throw LostLine(std::string());
    if (deadline && now >= *deadline) return;
    if (now > kVirtualTimeLimit) {
      throw WaitNeverEnds("virtual time limit passed:\n" + describe_());
    }

    std::optional<Micros> next = deadline;
    auto consider = [&next](std::optional<Micros> t) {
      if (t && (!next || *t < *next)) next = t;
    };
    const std::optional<Micros> arrival = line_.NextArrival();
    if (wake.bytes > 0) consider(arrival);
    // Left out once the signal has come: a time already past would be picked as the earliest and
    // the clock would stand still.
    if (!StopPending()) consider(signalAt_);
    if (wake.key) {
      // The operator answers once the board has nothing more to say.
      if (keys_.HasIdleKey() && !(wake.bytes > 0 && arrival)) {
        keys_.ReleaseIdleKey();
        continue;
      }
      consider(keys_.NextTimedKey());
    }
    if (!next) {
      throw WaitNeverEnds(std::string("the program waits for ") + (wake.key ? "a key" : "") +
                          (wake.key && wake.bytes ? " or " : "") +
                          (wake.bytes ? std::to_string(wake.bytes) + " board byte(s)" : "") +
                          " that never come:\n" + describe_());
    }
    clock_.AdvanceTo(*next);
  }
}

}  // namespace zev::test
