// The platform the console runs on: one struct of references to the outside
// world, built by the real platform or by the test harness.
#pragma once

#include "platform/file_store.h"
#include "platform/keyboard.h"
#include "platform/serial_link.h"
#include "platform/text_screen.h"
#include "platform/time.h"
#include "platform/tones.h"
#include "platform/waiter.h"

namespace zev {

// Everything outside the program, as references the caller owns.
struct Platform {
  TextScreen& screen;
  Keyboard& keyboard;
  TonePlayer& tones;
  const Clock& clock;
  Waiter& waiter;
  FileStore& files;
  SerialOpener& serialOpener;
};

}  // namespace zev
