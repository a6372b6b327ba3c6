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

// Wire bytes taken in at one go: a server that never stops sending still
// lets the wait that called look at its deadline, the keys and the signals.
constexpr std::size_t kPumpBudget = 64 * 1024;
// Telnet answers queued for a server that takes nothing: beyond this no more
// is read, so nothing it sends can make more to send.
constexpr std::size_t kPendingLimit = 16 * 1024;

std::string Seconds(Micros limit) {
  const Micros tenths = (limit + kMicrosPerSecond / 20) / (kMicrosPerSecond / 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " s";
}

}  // namespace

NetworkPort::NetworkPort(NetworkProtocol protocol, const std::string& host,
                         const std::string& service, const std::string& label, const Clock& clock,
                         Waiter& waiter, SerialWatch* watch, Micros openLimit)
    : watched_(watch),
      label_(label),
      clock_(clock),
      waiter_(waiter),
      openLimit_(openLimit),
      farName_((host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + service) {
  const Micros deadline = clock_.Now() + openLimit_;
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
    reason = error == ETIMEDOUT ? "no connection within " + Seconds(openLimit_)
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
  SendQueued();
  // Each pass takes a bounded piece of what the server sent, so that its
  // storms and endless answers still end at the deadline or a signal.
  for (;;) {
    waiter_.Yield();
    Pump();
    RequireServer();
    if (telnet_->Ready()) return;
    if (clock_.Now() >= deadline) {
      const std::string reason = "no answer to the telnet negotiation within " +
                                 Seconds(openLimit_) + " (is it an RFC 2217 server?)";
      throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label_ + ": " + reason, reason);
    }
    waiter_.Wait({.linkEvent = true}, deadline);
  }
}

void NetworkPort::RequireServer() {
  if (const std::string& refusal = telnet_->Refusal(); !refusal.empty()) {
    throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label_ + ": " + refusal, refusal);
  }
  if (lost_) {
    const std::string reason =
        stalled_ ? "the server takes no data" : "the server closed the connection";
    throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label_ + ": " + reason, reason);
  }
}

bool NetworkPort::AwaitModemLine(bool (ComPortClient::*line)() const, Micros limit) {
  const Micros deadline = clock_.Now() + limit;
  for (;;) {
    waiter_.Yield();
    Pump();
    if ((telnet_.get()->*line)()) return true;
    if (lost_) RaiseLost();
    if (clock_.Now() >= deadline) return false;
    waiter_.Wait({.linkEvent = true}, deadline);
  }
}

short NetworkPort::PollEvents() const {
  if (!fd_.Valid() || lost_) return 0;
  if (connecting_) return POLLOUT;
  short events = MayReceive() ? POLLIN : 0;
  if (!pending_.empty()) events |= POLLOUT;
  return events;
}

void NetworkPort::OnPoll(short revents, std::size_t /*wanted*/) {
  if (connecting_) {
    connectAnswered_ = true;
    return;
  }
  // A hang-up with answers waiting: the send that fails tells.
  if ((revents & (POLLOUT | POLLHUP | POLLERR)) != 0) SendQueued();
  if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) Pump();
  if ((revents & POLLNVAL) != 0) Lose();
}

bool NetworkPort::MayReceive() const { return ring_.Room() > 0 && pending_.size() < kPendingLimit; }

void NetworkPort::Pump() {
  LoseIfStalled();
  char chunk[4096];
  std::string data;
  // Only as much as the ring has room for: the rest waits in the kernel, and
  // TCP holds the server back meanwhile. Telnet never makes data longer.
  for (std::size_t taken = 0; !lost_ && taken < kPumpBudget && MayReceive();) {
    const ssize_t got = ::recv(fd_.Get(), chunk, std::min(sizeof chunk, ring_.Room()), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      Lose();  // the server closed the connection, or it broke
      break;
    }
    const std::string_view wire(chunk, static_cast<std::size_t>(got));
    taken += wire.size();
    waiter_.Yield();
    AcknowledgeAtOnce();
    if (telnet_ == nullptr) {
      if (!written_ && ring_.Count() == 0) NoticeTelnet(wire);
      ring_.Append(wire);
      continue;
    }
    data.clear();
    telnet_->Receive(wire, data);
    ring_.Append(data);
    // A server that breaks the agreement once the line runs (binary mode
    // turned off, a stream it cannot be read in) is no line to the board.
    if (!telnet_->Refusal().empty()) Lose();
    // Negotiation the server started is answered at once.
    SendQueued();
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

void NetworkPort::Queue(std::string_view wire) {
  if (wire.empty()) return;
  if (pending_.empty()) sendProgress_ = clock_.Now();
  pending_ += wire;
}

void NetworkPort::SendQueued() {
  if (telnet_ != nullptr) Queue(telnet_->TakeOutput());
  while (!lost_ && !pending_.empty()) {
    const ssize_t sent = ::send(fd_.Get(), pending_.data(), pending_.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      pending_.erase(0, static_cast<std::size_t>(sent));
      sendProgress_ = clock_.Now();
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
  if (lost_) RaiseLost();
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
    Queue(bytes);
  }
  written_ = true;
  for (;;) {
    SendQueued();
    if (!lost_ && pending_.empty()) return;
    LoseIfStalled();
    if (lost_) RaiseLost();
    waiter_.Wait({.linkEvent = true}, sendProgress_ + kWriteStallLimit);
  }
}

void NetworkPort::LoseIfStalled() {
  if (lost_ || pending_.empty() || clock_.Now() - sendProgress_ < kWriteStallLimit) return;
  stalled_ = true;
  Lose();
}

void NetworkPort::RaiseLost() const {
  if (stalled_) {
    throw RuntimeFailure(ErrorNumber::kDeviceTimeout, label_ + ": the server takes no data",
                         "the server takes no data");
  }
  const std::string reason = "connection lost";
  throw LostLine(label_ + ": " + reason, reason);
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
