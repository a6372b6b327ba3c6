// The console as the engine's front end: a key ends the waits a key may end,
// "ATTENTE REPONSE" blinks while a reply is awaited, and each operation's
// screens draw the events of their dialogue.
#pragma once

#include "console/program.h"
#include "engine/front_end.h"
#include "engine/result.h"

namespace zev {

class ConsoleFrontEnd : public engine::FrontEnd {
 public:
  explicit ConsoleFrontEnd(Program& p) : p_(p) {}

  bool StopRequested() override;
  void OnEvent(const engine::Event& event) override;

 protected:
  // An operation's own events; the reply waits are drawn here.
  virtual void Draw(const engine::Event&) {}

  Program& p_;
};

// A failure the operation's screens have no message for goes to the error
// handler: a line error as the platform raised it.
[[noreturn]] void ToErrorHandler(const engine::Failure& failure);

}  // namespace zev
