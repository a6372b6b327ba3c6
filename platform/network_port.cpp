#include "platform/network_port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/error_number.h"
#include "platform/line_limits.h"

namespace zev {

namespace {

std::string Seconds(Micros limit) { return std::to_string(limit / kMicrosPerSecond) + " s"; }

}  // namespace

NetworkPort::NetworkPort(NetworkProtocol protocol, const std::string& host,
                         const std::string& service, const std::string& label, const Clock& clock,
                         Waiter& waiter, SerialWatch* watch)
    : watched_(watch),
      label_(label),
      clock_(clock),
      waiter_(waiter),
      farName_((host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + service) {
  const Micros deadline = clock_.Now() + kOpenReadyLimit;
  // The socket is in the event loop's wait from the start: the connection
  // and the negotiation are waited for there, with the screen and signals.
  watched_.Start(this);
  Connect(host, service, deadline);
  if (protocol == NetworkProtocol::kRaw) return;
  Negotiate(deadline);
  if (telnet_->HasModemLines() && !AwaitModemLine(&ComPortClient::Dsr, kOpenReadyLimit)) {
    throw RuntimeFailure(ErrorNumber::kDeviceTimeout,
                         label_ + ", the board is not ready (no DSR on the far line)",
                         "the board is not ready (no DSR on the far line)");
  }
}

NetworkPort::~NetworkPort() = default;

void NetworkPort::Connect(const std::string& host, const std::string& service, Micros deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0) {
    throw RuntimeFailure(ErrorNumber::kDeviceUnavailable,
                         label_ + ": " + host + ": " + ::gai_strerror(error),
                         host + ": " + ::gai_strerror(error));
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  std::string reason;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (ConnectTo(a->ai_addr, a->ai_addrlen, a->ai_family, deadline, reason)) return;
  }
  throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label_ + ": " + reason, reason);
}

bool NetworkPort::ConnectTo(const void* address, unsigned length, int family, Micros deadline,
                            std::string& reason) {
  fd_.Reset(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd_.Valid()) {
    reason = std::strerror(errno);
    return false;
  }
  const auto* peer = static_cast<const sockaddr*>(address);
  if (::connect(fd_.Get(), peer, length) != 0 && errno != EINPROGRESS) {
    reason = std::strerror(errno);
    return false;
  }
  connecting_ = true;
  connectAnswered_ = false;
  while (!connectAnswered_ && clock_.Now() < deadline) {
    waiter_.Wait({.linkEvent = true}, deadline);
  }
  connecting_ = false;
  int error = 0;
  socklen_t size = sizeof error;
  if (!connectAnswered_) {
    error = ETIMEDOUT;
  } else if (::getsockopt(fd_.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
    error = errno;
  }
  if (error != 0) {
    reason = error == ETIMEDOUT ? "no connection within " + Seconds(kOpenReadyLimit)
                                : std::string(std::strerror(error));
    fd_.Reset();
    return false;
  }
  // Each command is a byte or a block the board answers before the next:
  // none may wait for an acknowledgement of the one before.
  const int on = 1;
  ::setsockopt(fd_.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

void NetworkPort::Negotiate(Micros deadline) {
  telnet_ = std::make_unique<ComPortClient>();
  Flush();
  for (;;) {
    Pump();
    if (const std::string& refusal = telnet_->Refusal(); !refusal.empty()) {
      throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label_ + ": " + refusal, refusal);
    }
    if (telnet_->Ready()) return;
    if (lost_) {
      throw RuntimeFailure(ErrorNumber::kDeviceUnavailable,
                           label_ + ": the server closed the connection",
                           "the server closed the connection");
    }
    if (clock_.Now() >= deadline) {
      const std::string reason = "no answer to the telnet negotiation within " +
                                 Seconds(kOpenReadyLimit) + " (is it an RFC 2217 server?)";
      throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label_ + ": " + reason, reason);
    }
    waiter_.Wait({.linkEvent = true}, deadline);
  }
}

bool NetworkPort::AwaitModemLine(bool (ComPortClient::*line)() const, Micros limit) {
  const Micros deadline = clock_.Now() + limit;
  for (;;) {
    Pump();
    if ((telnet_.get()->*line)()) return true;
    if (lost_)
      throw RuntimeFailure(ErrorNumber::kDeviceIoError, label_ + ": connection lost",
                           "connection lost");
    if (clock_.Now() >= deadline) return false;
    waiter_.Wait({.linkEvent = true}, deadline);
  }
}

short NetworkPort::PollEvents() const {
  if (!fd_.Valid() || lost_) return 0;
  if (connecting_) return POLLOUT;
  short events = ring_.Room() > 0 ? POLLIN : 0;
  if (!pending_.empty()) events |= POLLOUT;
  return events;
}

void NetworkPort::OnPoll(short revents) {
  if (connecting_) {
    connectAnswered_ = true;
    return;
  }
  if ((revents & POLLOUT) != 0) Flush();
  if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) Pump();
  if ((revents & POLLNVAL) != 0) Lose();
}

void NetworkPort::Pump() {
  char chunk[4096];
  std::string data;
  // Only as much as the ring has room for: the rest waits in the kernel, and
  // TCP holds the server back meanwhile. Telnet never makes data longer.
  while (!lost_ && ring_.Room() > 0) {
    const ssize_t got = ::recv(fd_.Get(), chunk, std::min(sizeof chunk, ring_.Room()), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      Lose();  // the server closed the connection, or it broke
      break;
    }
    const std::string_view wire(chunk, static_cast<std::size_t>(got));
    AcknowledgeAtOnce();
    if (telnet_ == nullptr) {
      if (!written_ && ring_.Count() == 0) NoticeTelnet(wire);
      ring_.Append(wire);
      continue;
    }
    data.clear();
    telnet_->Receive(wire, data);
    ring_.Append(data);
    // Negotiation the server started is answered at once.
    Flush();
  }
}

void NetworkPort::AcknowledgeAtOnce() {
  // A server without TCP_NODELAY (ser2net's default) holds the rest of an
  // answer back until its first byte is acknowledged, and a delayed
  // acknowledgement would cost each exchange tens of milliseconds. Linux ends
  // quick acknowledgements by itself, so this is asked again after each read.
  const int on = 1;
  ::setsockopt(fd_.Get(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

void NetworkPort::Flush() {
  if (telnet_ != nullptr) pending_ += telnet_->TakeOutput();
  while (!lost_ && !pending_.empty()) {
    const ssize_t sent = ::send(fd_.Get(), pending_.data(), pending_.size(), MSG_NOSIGNAL);
    if (sent >= 0) {
      pending_.erase(0, static_cast<std::size_t>(sent));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) Lose();
    return;
  }
}

void NetworkPort::NoticeTelnet(std::string_view wire) {
  constexpr unsigned char kIac = 255;
  constexpr unsigned char kSubnegotiation = 250;  // SB; WILL, WONT, DO, DONT follow it
  if (wire.size() < 2 || static_cast<unsigned char>(wire[0]) != kIac) return;
  if (static_cast<unsigned char>(wire[1]) < kSubnegotiation) return;
  telnetServer_ = "rfc2217:" + farName_;
}

void NetworkPort::RefuseTelnet() const {
  if (telnetServer_.empty()) return;
  const std::string reason = "the server speaks telnet: use " + telnetServer_;
  throw RuntimeFailure(ErrorNumber::kDeviceIoError, label_ + ": " + reason, reason);
}

void NetworkPort::Lose() {
  lost_ = true;
  pending_.clear();
}

void NetworkPort::Write(std::string_view bytes) {
  if (lost_)
    throw RuntimeFailure(ErrorNumber::kDeviceIoError, label_ + ": connection lost",
                         "connection lost");
  if (telnet_ != nullptr && telnet_->HasModemLines() &&
      (!AwaitModemLine(&ComPortClient::Cts, kSendReadyLimit) ||
       !AwaitModemLine(&ComPortClient::Dsr, kSendReadyLimit))) {
    throw RuntimeFailure(ErrorNumber::kDeviceTimeout,
                         label_ + ", the board is not ready (CTS/DSR on the far line)",
                         "the board is not ready (CTS/DSR on the far line)");
  }
  if (telnet_ != nullptr) {
    telnet_->Send(bytes);
  } else {
    pending_.append(bytes);
  }
  written_ = true;
  Micros progress = clock_.Now();
  for (;;) {
    const std::size_t before = pending_.size();
    Flush();
    if (lost_)
      throw RuntimeFailure(ErrorNumber::kDeviceIoError, label_ + ": connection lost",
                           "connection lost");
    if (pending_.empty()) return;
    const Micros now = clock_.Now();
    if (pending_.size() < before) progress = now;
    if (now - progress >= kWriteStallLimit) {
      throw RuntimeFailure(ErrorNumber::kDeviceTimeout, label_ + ": the server takes no data",
                           "the server takes no data");
    }
    waiter_.Wait({.linkEvent = true}, progress + kWriteStallLimit);
  }
}

std::size_t NetworkPort::BytesWaiting() {
  Pump();
  RefuseTelnet();
  return ring_.Count();
}

std::string NetworkPort::Read(std::size_t n) {
  Pump();
  RefuseTelnet();
  if (telnet_ != nullptr && telnet_->TakeLineError()) {
    throw RuntimeFailure(ErrorNumber::kDeviceIoError, label_ + ": line error on the far line",
                         "line error on the far line");
  }
  return ring_.Take(n);
}

}  // namespace zev
