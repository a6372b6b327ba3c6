// A real ser2net serving a board's pseudo-terminal on the loopback address
// through two accepters, raw TCP and telnet(rfc2217), on free ports: the
// surroundings of a board on another machine.
#pragma once

#include <string>

#include "platform/unique_fd.h"
#include "tests/e2e/session.h"
#include "tests/support/loopback.h"

namespace zev::e2e {

enum class Accepter { kRaw, kRfc2217 };

class Ser2net {
 public:
  // The ser2net program, or empty when it is not installed.
  static std::string Program();
  // Starts ser2net on `tty`, its configuration and log in `dir`; throws
  // std::runtime_error (with the log) when it does not listen in time.
  // `charDelay` false turns off ser2net's gathering of characters before it
  // sends them on, which holds back each answer of the board a few ms.
  Ser2net(const fs::path& dir, const std::string& tty, bool charDelay = true);
  ~Ser2net();
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  // The port to give the console for each accepter: tcp:127.0.0.1:N or
  // rfc2217:127.0.0.1:M.
  std::string PortName(Accepter accepter) const;
  // Stops ser2net (SIGTERM): every connection closes, nothing listens.
  void Stop();
  // Starts it again on the same ports, serving `tty`.
  void Start(const std::string& tty);

 private:
  fs::path dir_;
  bool charDelay_;
  int rawPort_ = 0;
  int telnetPort_ = 0;
  int pid_ = -1;
  UniqueFd pidFd_;
};

using test::FreeLoopbackPort;

}  // namespace zev::e2e
