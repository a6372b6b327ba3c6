// TCP sockets on the loopback address for the tests' own servers and for
// ports that nothing listens on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>
#include <string>

#include "platform/unique_fd.h"

namespace zev::test {

struct LoopbackSocket {
  UniqueFd fd;
  int port = 0;
};

// Bound to a free port of 127.0.0.1, and listening with `backlog` when it is
// above 0. Throws std::runtime_error when the system refuses.
inline LoopbackSocket BindLoopback(int backlog) {
  LoopbackSocket bound{UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  if (bound.fd.Get() < 0 || ::bind(bound.fd.Get(), any, size) != 0 ||
      ::getsockname(bound.fd.Get(), any, &size) != 0 ||
      (backlog > 0 && ::listen(bound.fd.Get(), backlog) != 0)) {
    throw std::runtime_error("no free loopback port");
  }
  bound.port = ntohs(address.sin_port);
  return bound;
}

// A loopback port that nothing listens on, for now.
inline int FreeLoopbackPort() { return BindLoopback(0).port; }

}  // namespace zev::test
