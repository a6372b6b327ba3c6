#include "platform/network_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error_number.h"
#include "platform/open_port.h"
#include "tests/support/telnet_bytes.h"

namespace zev {
namespace {

using test::AllByteValues;
using test::Bytes;
using test::Sub;

// The far end on a loopback listener, stepped from the waiter: the port
// under test and its server run in this one thread.
class FarEnd {
 public:
  // Answer as ser2net does on a telnet(rfc2217) accepter, else pass bytes.
  bool telnet = false;
  bool refuseComPort = false;  // DONT COM-PORT-OPTION to the client's WILL
  bool silent = false;         // accept, and never say a word
  bool hangUp = false;         // accept, and close at once
  bool stopReading = false;    // take nothing more from the client
  int dtrAnswer = 7;           // 7: DTR unknown (a pseudo-terminal); 8: DTR on
  int modemState = 0;          // notified when the client sets the mask

  explicit FarEnd(int family = AF_INET) : family_(family) {
    listener_ = Bind(0);
    bound_ = listener_.Valid() && ::listen(listener_.Get(), 4) == 0;
  }

  bool Bound() const { return bound_; }
  std::string Service() const { return std::to_string(port_); }

  // The port stays taken but refuses every connection.
  void StopListening() {
    listener_.Reset();
    listener_ = Bind(port_);
  }
  // Fills the queue of connections not yet taken, so that the next one is
  // never answered.
  void FillBacklog() {
    accepting_ = false;
    ::listen(listener_.Get(), 0);
    for (int i = 0; i < 2; ++i) {
      UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      const sockaddr_in address = Loopback(port_);
      ::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
      waiting_.push_back(std::move(client));
    }
  }

  // Bytes to send as they are (telnet escaping is the caller's).
  void Send(const std::string& wire) { out_ += wire; }
  void Close() { peer_.Reset(); }
  // Every wire byte the client sent, and those since the last call.
  const std::string& Received() const { return received_; }
  std::string TakeNew() { return received_.substr(std::exchange(taken_, received_.size())); }

  void Step() {
    if (!peer_.Valid() && !acceptedOnce_ && accepting_) Accept();
    if (!peer_.Valid()) return;
    char chunk[4096];
    ssize_t got = 0;
    while (!stopReading && (got = ::recv(peer_.Get(), chunk, sizeof chunk, 0)) > 0) {
      received_.append(chunk, static_cast<std::size_t>(got));
    }
    if (telnet) Answer();
    while (!out_.empty()) {
      const ssize_t sent = ::send(peer_.Get(), out_.data(), out_.size(), MSG_NOSIGNAL);
      if (sent <= 0) break;
      out_.erase(0, static_cast<std::size_t>(sent));
    }
  }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in.sin_port = htons(static_cast<std::uint16_t>(port));
    return in;
  }

  // A socket bound to the loopback address at `port` (0: any free one).
  UniqueFd Bind(int port) {
    UniqueFd fd(::socket(family_, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family_ == AF_INET6) {
      auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
      in6.sin6_family = AF_INET6;
      in6.sin6_addr = in6addr_loopback;
      in6.sin6_port = htons(static_cast<std::uint16_t>(port));
      size = sizeof in6;
    } else {
      reinterpret_cast<sockaddr_in&>(address) = Loopback(port);
      size = sizeof(sockaddr_in);
    }
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (!fd.Valid() || ::bind(fd.Get(), any, size) != 0 ||
        ::getsockname(fd.Get(), any, &size) != 0) {
      return UniqueFd();
    }
    port_ = ntohs(family_ == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                      : reinterpret_cast<sockaddr_in&>(address).sin_port);
    return fd;
  }

  void Accept() {
    peer_.Reset(::accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!peer_.Valid()) return;
    acceptedOnce_ = true;  // one connection per far end
    // Each answer leaves at once, as the port's own commands do.
    const int on = 1;
    ::setsockopt(peer_.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (hangUp) peer_.Reset();
    if (silent || !telnet) return;
    // ser2net's greeting: SGA both ways, echo, binary both ways, DO COM-PORT.
    Send(Bytes({255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0}));
    if (!refuseComPort) Send(Bytes({255, 253, 44}));
  }

  // Answers each COM-PORT-OPTION command as ser2net does behind a
  // pseudo-terminal (dtrAnswer 7) or a line it can set (8).
  void Answer() {
    if (refuseComPort && !refused_ && received_.find(Bytes({255, 251, 44})) != std::string::npos) {
      refused_ = true;
      Send(Bytes({255, 254, 44}));
    }
    const std::string start = Bytes({255, 250, 44});
    for (;;) {
      const std::size_t at = received_.find(start, parsed_);
      if (at == std::string::npos) return;
      const std::size_t end = received_.find(Bytes({255, 240}), at);
      if (end == std::string::npos) return;
      parsed_ = end + 2;
      const std::string command = received_.substr(at + 3, end - at - 3);
      const int code = static_cast<unsigned char>(command[0]);
      const int value = command.size() > 1 ? static_cast<unsigned char>(command[1]) : 0;
      if (code == 5 && value == 7) {
        Send(Sub({105, dtrAnswer}));
      } else if (code == 5 && (value == 8 || value == 11)) {
        if (dtrAnswer != 7) Send(Sub({105, value}));
      } else if (code == 10) {
        Send(Sub({106, 0}));
      } else if (code == 11) {
        Send(Sub({107, modemState}));
      } else {
        Send(Bytes({255, 250, 44, code + 100}) + command.substr(1) + Bytes({255, 240}));
      }
    }
  }

  int family_;
  UniqueFd listener_;
  UniqueFd peer_;
  std::vector<UniqueFd> waiting_;
  bool bound_ = false;
  bool accepting_ = true;
  bool acceptedOnce_ = false;
  bool refused_ = false;
  int port_ = 0;
  std::string out_;
  std::string received_;
  std::size_t taken_ = 0;
  std::size_t parsed_ = 0;
};

// The test's wait: steps the far end and polls the port's descriptor as the
// event loop does. Time is virtual and moves to the deadline once nothing
// happens, so a time-out costs nothing.
class FarEndWaiter : public Waiter, public SerialWatch, public Clock {
 public:
  explicit FarEndWaiter(FarEnd& far) : far_(far) {}

  Micros Now() const override { return now_; }
  double SecondsSinceMidnight() const override { return 0; }
  void Watch(PolledLink* link) override { link_ = link; }

  void Wait(WakeOn, std::optional<Micros> deadline) override {
    for (int quiet = 0; quiet < 4; ++quiet) {
      far_.Step();
      if (link_ == nullptr || link_->PollEvents() == 0) continue;
      pollfd fd{link_->Fd(), link_->PollEvents(), 0};
      if (::poll(&fd, 1, 5) == 1) {
        link_->OnPoll(fd.revents, 0);
        far_.Step();
        return;
      }
    }
    if (deadline) now_ = std::max(now_, *deadline);
  }

  // Lets the far end and the port exchange what they have to.
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      far_.Step();
      if (link_ != nullptr) link_->BytesWaiting();
      pollfd fd{link_ != nullptr ? link_->Fd() : -1, POLLIN, 0};
      ::poll(&fd, 1, 2);
    }
  }

 private:
  FarEnd& far_;
  PolledLink* link_ = nullptr;
  Micros now_ = 0;
};

class NetworkPortTest : public ::testing::Test {
 protected:
  std::unique_ptr<PolledLink> Open(const std::string& kind) {
    return OpenPort(kind + ":127.0.0.1:" + far.Service(), PortLabels::kAsGiven, waiter, waiter,
                    &waiter);
  }
  // Reads n bytes as they come, up to a bound of rounds.
  std::string ReadAll(PolledLink& link, std::size_t n) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < n; ++i) {
      waiter.Settle();
      got += link.Read(n - got.size());
    }
    return got;
  }

  FarEnd far;
  FarEndWaiter waiter{far};
};

TEST_F(NetworkPortTest, RawBytesCrossBothWaysUnchanged) {
  auto link = Open("tcp");
  const std::string values = AllByteValues() + "\r\n\r\0\xFF\xFF" + AllByteValues();
  link->Write(values);
  waiter.Settle();
  EXPECT_EQ(far.Received(), values) << "bytes added, dropped or translated";
  far.Send(values);
  EXPECT_EQ(ReadAll(*link, values.size()), values);
}

TEST_F(NetworkPortTest, ThroughTelnetEveryByteValueCrossesWithIacDoubledOnTheWire) {
  far.telnet = true;
  auto link = Open("rfc2217");
  far.TakeNew();
  const std::string values = AllByteValues() + "\r\xFF\xFF\r\n" + AllByteValues();
  std::string wire;
  for (const char c : values) {
    wire += c;
    if (c == '\xFF') wire += c;
  }
  link->Write(values);
  waiter.Settle();
  EXPECT_EQ(far.TakeNew(), wire);
  far.Send(wire);
  EXPECT_EQ(ReadAll(*link, values.size()), values);
}

TEST_F(NetworkPortTest, TheOpeningSetsTheBoardsLine) {
  far.telnet = true;
  auto link = Open("rfc2217");
  const std::string& sent = far.Received();
  for (const std::string& setting :
       {Sub({1, 0, 0, 0x25, 0x80}), Sub({2, 8}), Sub({3, 1}), Sub({4, 2}), Sub({5, 1}), Sub({5, 8}),
        Sub({5, 11}), Sub({11, 0x30})}) {
    EXPECT_NE(sent.find(setting), std::string::npos) << testing::PrintToString(setting);
  }
  EXPECT_FALSE(link->LineLost());
}

// Opens a port on a far end of its own, arranged by `arrange`: the failure
// the opening raises, or nullopt when it opened.
std::optional<RuntimeFailure> OpeningFails(const std::string& kind,
                                           const std::function<void(FarEnd&)>& arrange) {
  FarEnd far;
  arrange(far);
  FarEndWaiter waiter(far);
  // The console's port 2: the report names it as the console does, and
  // what it stands for.
  ::setenv("ZEV_COM2", (kind + ":127.0.0.1:" + far.Service()).c_str(), 1);
  std::optional<RuntimeFailure> failed;
  try {
    OpenPort("2", PortLabels::kConsole, waiter, waiter, &waiter);
  } catch (const RuntimeFailure& failure) {
    failed = failure;
  }
  ::unsetenv("ZEV_COM2");
  return failed;
}

TEST(NetworkPortOpening, APortThatCannotBeOpenedSaysWhy) {
  struct Case {
    const char* what;
    const char* kind;
    std::function<void(FarEnd&)> arrange;
    ErrorNumber number;
    const char* reasonHas;
  };
  const Case kCases[] = {
      {"nothing listening", "tcp", [](FarEnd& f) { f.StopListening(); },
       ErrorNumber::kDeviceUnavailable, "refused"},
      {"nothing listening", "rfc2217", [](FarEnd& f) { f.StopListening(); },
       ErrorNumber::kDeviceUnavailable, "refused"},
      {"a connection never taken", "rfc2217", [](FarEnd& f) { f.FillBacklog(); },
       ErrorNumber::kDeviceUnavailable, "no connection within 10 s"},
      {"the option refused", "rfc2217", [](FarEnd& f) { f.telnet = f.refuseComPort = true; },
       ErrorNumber::kDeviceUnavailable, "the server refused the COM-PORT-OPTION"},
      {"a server that never answers", "rfc2217", [](FarEnd& f) { f.silent = true; },
       ErrorNumber::kDeviceUnavailable, "no answer to the telnet negotiation within 10 s"},
      {"a server that hangs up", "rfc2217", [](FarEnd& f) { f.hangUp = true; },
       ErrorNumber::kDeviceUnavailable, "the server closed the connection"},
      {"no DSR on the far line", "rfc2217",
       [](FarEnd& f) {
         f.telnet = true;
         f.dtrAnswer = 8;
         f.modemState = 0x10;
       },
       ErrorNumber::kDeviceTimeout, "no DSR"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.what);
    const std::optional<RuntimeFailure> failure = OpeningFails(c.kind, c.arrange);
    ASSERT_TRUE(failure) << "opened";
    EXPECT_EQ(failure->Number(), c.number);
    const std::string report = failure->what();
    EXPECT_NE(report.find(c.reasonHas), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("COM2 (") + c.kind + ":127.0.0.1:"), std::string::npos)
        << report;
  }
}

TEST(NetworkPortOpening, AFarLineWithItsModemLinesUpOpens) {
  EXPECT_FALSE(OpeningFails("rfc2217", [](FarEnd& f) {
    f.telnet = true;
    f.dtrAnswer = 8;
    f.modemState = 0x30;
  }));
}

TEST(NetworkPortOpening, AnIpv6HostInBrackets) {
  FarEnd far(AF_INET6);
  if (!far.Bound()) GTEST_SKIP() << "no IPv6 loopback here";
  FarEndWaiter waiter(far);
  auto link = OpenPort("tcp:[::1]:" + far.Service(), PortLabels::kAsGiven, waiter, waiter, &waiter);
  link->Write("S");
  waiter.Settle();
  EXPECT_EQ(far.Received(), "S");
}

TEST(NetworkPortLine, ALostConnectionIsALostLine) {
  for (const char* kind : {"tcp", "rfc2217"}) {
    SCOPED_TRACE(kind);
    FarEnd far;
    far.telnet = std::string(kind) == "rfc2217";
    FarEndWaiter waiter(far);
    auto link = OpenPort(std::string(kind) + ":127.0.0.1:" + far.Service(), PortLabels::kAsGiven,
                         waiter, waiter, &waiter);
    far.Send("ZE");
    waiter.Settle();
    far.Close();
    waiter.Settle();
    EXPECT_TRUE(link->LineLost());
    EXPECT_EQ(link->PollEvents(), 0) << "poll() would wake for ever on the closed socket";
    EXPECT_EQ(link->Read(10), "ZE") << "what came before the end is still read";
    try {
      link->Write("S");
      ADD_FAILURE() << "no failure raised";
    } catch (const LostLine& failure) {
      EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceIoError);
    }
  }
}

// A server that takes nothing for as long as a stuck transmitter may is a
// lost line: what waits for it is bounded by the time-out, and every later
// write fails at once.
TEST(NetworkPortLine, AServerThatTakesNothingIsALostLine) {
  for (const char* kind : {"tcp", "rfc2217"}) {
    SCOPED_TRACE(kind);
    FarEnd far;
    far.telnet = std::string(kind) == "rfc2217";
    FarEndWaiter waiter(far);
    auto link = OpenPort(std::string(kind) + ":127.0.0.1:" + far.Service(), PortLabels::kAsGiven,
                         waiter, waiter, &waiter);
    far.stopReading = true;
    // More than any socket buffer takes.
    const std::string block(1 << 20, 'x');
    const auto errorOfWrites = [&]() -> std::optional<ErrorNumber> {
      for (int i = 0; i < 256; ++i) {
        try {
          link->Write(block);
        } catch (const RuntimeFailure& failure) {
          return failure.Number();
        }
      }
      return std::nullopt;
    };
    EXPECT_EQ(errorOfWrites(), ErrorNumber::kDeviceTimeout);
    EXPECT_TRUE(link->LineLost());
    EXPECT_EQ(link->PollEvents(), 0);
    EXPECT_EQ(errorOfWrites(), ErrorNumber::kDeviceTimeout);
  }
}

// The checks of a local line with modem lines, made on the far line.
TEST_F(NetworkPortTest, EachWriteAwaitsCtsAndDsrOnTheFarLine) {
  far.telnet = true;
  far.dtrAnswer = 8;
  far.modemState = 0x30;
  auto link = Open("rfc2217");
  far.TakeNew();
  struct Case {
    int modemState;
    bool sent;
  };
  const Case kCases[] = {{0x30, true}, {0x20, false}, {0x10, false}, {0xF3, true}, {0x00, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.modemState);
    far.Send(Sub({107, c.modemState}));
    waiter.Settle();
    const Micros before = waiter.Now();
    try {
      link->Write("S");
      EXPECT_TRUE(c.sent) << "written without CTS and DSR";
    } catch (const RuntimeFailure& failure) {
      EXPECT_FALSE(c.sent) << failure.what();
      EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceTimeout);
      EXPECT_GE(waiter.Now() - before, kMicrosPerSecond) << "gave up before a second";
    }
    waiter.Settle();
    EXPECT_EQ(far.TakeNew(), c.sent ? "S" : "");
  }
}

TEST_F(NetworkPortTest, ALineErrorOnTheFarLineFailsTheNextRead) {
  far.telnet = true;
  auto link = Open("rfc2217");
  far.Send("Z" + Sub({106, 0x08}));
  waiter.Settle();
  try {
    link->Read(1);
    ADD_FAILURE() << "no failure raised";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceIoError);
  }
  EXPECT_EQ(link->Read(1), "Z");
}

}  // namespace
}  // namespace zev
