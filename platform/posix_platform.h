// Every real piece of the outside world, built in the right order and handed
// out as the Platform the console runs on.
#pragma once

#include <memory>

#include "platform/curses_terminal.h"
#include "platform/event_loop.h"
#include "platform/open_port.h"
#include "platform/platform.h"
#include "platform/posix_clock.h"
#include "platform/posix_file_store.h"

namespace zev {

class PosixPlatform {
 public:
  // Takes over the terminal; raises std::runtime_error when there is none.
  PosixPlatform();

  Platform& Io() { return io_; }
  // Gives the terminal back before a report is printed; safe to repeat. The
  // last screen stays on the terminal (a clear one after Q): a program that
  // ends without waiting again (F at a prompt, a broken dialogue) would
  // otherwise leave the operator without its last message.
  void Restore() { terminal_.RestoreShowing(screen_); }

 private:
  TextScreen screen_;
  PosixClock clock_;
  CursesTerminal terminal_;
  EventLoop loop_;
  std::unique_ptr<AudioSink> sink_;
  TonePlayer tones_;
  PosixFileStore files_;
  PortOpener opener_;
  Platform io_;
};

}  // namespace zev
