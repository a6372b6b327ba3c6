// The module-wide state of the console and the platform it talks to. One
// Program lives for the whole run; every operation is a free function taking
// it.
#pragma once

#include "engine/session.h"
#include "engine/types.h"
#include "platform/platform.h"
#include "platform/serial_link.h"
#include "platform/text_screen.h"

namespace zev {

struct Program {
  explicit Program(Platform& platform)
      : io(platform), board(platform.serialOpener, platform.waiter, platform.clock) {}

  Platform& io;
  // The board on its port; the console sets no deadline on any wait.
  engine::Session board;
  bool errorHandlerInstalled = false;

  // Once a board has identified itself as a 131, the run stays with its
  // variants of the MACH layouts and transfers.
  engine::BoardModel boardModel = engine::BoardModel::k130;
  // The menu's PROTECTION MACH mark; only a 131 board offers it.
  bool machProtection = false;
  // What PressAnyKey leaves in force: the menu's colours or the operation's.
  ColourPair messageColours{};

  bool IsBoard131() const { return boardModel == engine::BoardModel::k131; }
  TextScreen& screen() { return io.screen; }
};

}  // namespace zev
