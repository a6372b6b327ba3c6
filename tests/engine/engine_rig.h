// The engine alone against the simulated board: no screen, no console. The
// operator is a front end that records every event and stops a wait when a
// scripted key is there (keys come as in the scenarios: once the board has
// nothing more to say, or at a set time).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "tests/support/virtual_world.h"

namespace zev::test {

// An event as it was told, its bytes kept.
struct Told {
  engine::EventKind kind;
  int number = 0;
  int total = 0;
  char character = 0;
  std::string type{};  // the EPROM type's name, if any
  std::string bytes{};
  bool operator==(const Told&) const = default;
};

class RecordingFrontEnd : public engine::FrontEnd {
 public:
  explicit RecordingFrontEnd(ScriptedKeyboard& keys) : keys_(keys) {}
  bool StopRequested() override { return keys_.ReadKey().has_value(); }
  void OnEvent(const engine::Event& event) override {
    told.push_back({event.kind, event.number, event.total, event.character,
                    event.type == nullptr ? "" : std::string(event.type->name),
                    std::string(event.bytes)});
    if (onEvent) onEvent(event);
  }
  // The events of one kind, in order.
  std::vector<Told> Of(engine::EventKind kind) const {
    std::vector<Told> out;
    for (const Told& t : told) {
      if (t.kind == kind) out.push_back(t);
    }
    return out;
  }
  std::vector<Told> told;
  // Called after each event is recorded: a test acts at a point of the dialogue.
  std::function<void(const engine::Event&)> onEvent;

 private:
  ScriptedKeyboard& keys_;
};

class EngineRig {
 public:
  explicit EngineRig(sim::BoardConfig config = {}, std::optional<Micros> waitLimit = std::nullopt)
      : board_(std::move(config)),
        line_(board_, clock_),
        waiter_(clock_, keys_, line_, [this] { return "sent so far: " + line_.Sent(); }),
        opener_(line_),
        session_(opener_, waiter_, clock_, waitLimit),
        frontEnd_(keys_) {
    session_.Link().Open("2");
  }

  sim::Board& board() { return board_; }
  SimLine& line() { return line_; }
  ScriptedKeyboard& keys() { return keys_; }
  FakeClock& clock() { return clock_; }
  VirtualWaiter& waiter() { return waiter_; }
  engine::Session& session() { return session_; }
  RecordingFrontEnd& frontEnd() { return frontEnd_; }
  const std::string& Sent() const { return line_.Sent(); }

 private:
  class Opener : public SerialOpener {
   public:
    explicit Opener(SimLine& line) : line_(line) {}
    std::unique_ptr<SerialLink> Open(const std::string&) override {
      return std::make_unique<SimLink>(line_);
    }

   private:
    SimLine& line_;
  };

  sim::Board board_;
  FakeClock clock_;
  ScriptedKeyboard keys_;
  SimLine line_;
  VirtualWaiter waiter_;
  Opener opener_;
  engine::Session session_;
  RecordingFrontEnd frontEnd_;
};

// The failure's kind, or nothing for a success, for tables of outcomes.
template <typename T>
std::optional<engine::FailureKind> KindOf(const engine::Result<T>& result) {
  if (result.Ok()) return std::nullopt;
  return result.Error().kind;
}

}  // namespace zev::test
