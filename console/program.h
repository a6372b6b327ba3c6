// The module-wide state of the console and the platform it talks to. One
// Program lives for the whole run; every operation is a free function taking
// it.
#pragma once

#include "device/board_model.h"
#include "engine/session.h"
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
  BoardModel boardModel = BoardModel::k130;
  // The menu's PROTECTION MACH mark; only a 131 board offers it.
  MachProtection machProtection = MachProtection::kClear;
  // What PressAnyKey leaves in force: the menu's colours or the operation's.
  ColourPair messageColours{};

  TextScreen& screen() { return io.screen; }
};

}  // namespace zev
