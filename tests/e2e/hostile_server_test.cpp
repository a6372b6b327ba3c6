// RFC 2217 servers that mean harm, against both front ends: one that offers
// an option without pause and never reads, one that storms the client with
// modem and line state notices (in the opening, or once the line is set),
// one whose subnegotiation never ends. Each run stays bounded in memory,
// ends at its deadline with its report, and ends at once on a stop signal.
// The figures (peak memory, CPU) are printed for the record, not judged.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

#include "bench/proc_stats.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_process.h"
#include "tests/support/loopback.h"

namespace zev::e2e {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

enum class Hostility { kOfferStorm, kNotifyStorm, kEndlessSubnegotiation, kNotifyStormOnTheLine };

struct Kind {
  Hostility hostility;
  const char* name;
};
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

constexpr Kind kKinds[] = {
    {Hostility::kOfferStorm, "WILL COM-PORT-OPTION without pause, never reading"},
    {Hostility::kNotifyStorm, "NOTIFY-MODEMSTATE and NOTIFY-LINESTATE without pause"},
    {Hostility::kEndlessSubnegotiation, "a subnegotiation that never ends"},
    {Hostility::kNotifyStormOnTheLine, "the line set, then NOTIFY storms without pause"},
};

// One connection on a loopback port, served from a thread of the test:
// what it sends comes again and again as fast as the client takes it.
class HostileServer {
 public:
  explicit HostileServer(Hostility hostility) : hostility_(hostility) {
    try {
      test::LoopbackSocket bound = test::BindLoopback(1);
      listener_ = std::move(bound.fd);
      port_ = bound.port;
    } catch (const std::runtime_error&) {
      return;  // not listening: the test says so
    }
    thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
  }

  std::string PortName() const { return "rfc2217:127.0.0.1:" + std::to_string(port_); }
  bool Listening() const { return port_ != 0; }
  // Wire bytes sent so far.
  std::uint64_t Sent() const { return sent_; }

 private:
  // The greeting of a server that agrees to everything, so that the client
  // goes on to its settings, which are never answered.
  static std::string Agreement() { return Bytes({255, 251, 0, 255, 253, 0, 255, 253, 44}); }

  // The answers to the board's settings, sent before they are asked for:
  // 9600 baud, 8 data bits, no parity, 2 stop bits, no flow control, and
  // the DTR question answered with itself (no modem lines).
  static std::string SettingsTaken() {
    std::string answers;
    for (const std::string& value :
         {Bytes({101, 0, 0, 0x25, 0x80}), Bytes({102, 8}), Bytes({103, 1}), Bytes({104, 2}),
          Bytes({105, 1}), Bytes({105, 7})}) {
      answers += Bytes({255, 250, 44}) + value + Bytes({255, 240});
    }
    return answers;
  }

  std::string Opening() const {
    switch (hostility_) {
      case Hostility::kOfferStorm:
        return {};
      case Hostility::kNotifyStorm:
        return Agreement();
      case Hostility::kEndlessSubnegotiation:
        return Agreement() + Bytes({255, 250, 44, 107});
      case Hostility::kNotifyStormOnTheLine:
        return Agreement() + SettingsTaken();
    }
    return {};
  }

  std::string Repeated() const {
    std::string piece;
    switch (hostility_) {
      case Hostility::kOfferStorm:
        piece = Bytes({255, 251, 44});
        break;
      case Hostility::kNotifyStorm:
      case Hostility::kNotifyStormOnTheLine:
        piece = Bytes({255, 250, 44, 107, 0x33, 255, 240, 255, 250, 44, 106, 0x62, 255, 240});
        break;
      case Hostility::kEndlessSubnegotiation:
        piece = std::string(16, '\x30');
        break;
    }
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += piece;
    return chunk;
  }

  void Serve(const std::stop_token& stop) {
    pollfd ready{listener_.Get(), POLLIN, 0};
    while (!stop.stop_requested() && ::poll(&ready, 1, 50) == 0) {
    }
    if (stop.stop_requested()) return;
    const UniqueFd peer(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!peer.Valid()) return;
    // The offer storm never reads; the others take what comes and drop it.
    const bool reads = hostility_ != Hostility::kOfferStorm;
    std::string out = Opening();
    const std::string chunk = Repeated();
    while (!stop.stop_requested()) {
      if (out.empty()) out = chunk;
      pollfd fd{peer.Get(), static_cast<short>(POLLOUT | (reads ? POLLIN : 0)), 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      if ((fd.revents & (POLLHUP | POLLERR)) != 0) return;
      if ((fd.revents & POLLIN) != 0) {
        char drop[4096];
        if (::recv(peer.Get(), drop, sizeof drop, 0) == 0) return;
      }
      if ((fd.revents & POLLOUT) != 0) {
        const ssize_t n = ::send(peer.Get(), out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0) {
          if (errno == EPIPE || errno == ECONNRESET) return;
          continue;
        }
        out.erase(0, static_cast<std::size_t>(n));
        sent_ += static_cast<std::uint64_t>(n);
      }
    }
  }

  Hostility hostility_;
  UniqueFd listener_;
  int port_ = 0;
  std::atomic<std::uint64_t> sent_{0};
  std::jthread thread_;
};

// The most a front end may hold however long a server storms: its receive
// ring and telnet buffers are a few tens of kilobytes above the program
// itself.
constexpr std::int64_t kMemoryBound = 64 << 20;

// Peak memory and CPU of a running process, taken while it lives.
struct Figures {
  std::int64_t peakBytes = 0;
  double cpuSeconds = 0;
  void Sample(int pid) {
    try {
      peakBytes = std::max(peakBytes, bench::PeakResidentBytes(pid));
      cpuSeconds = bench::CpuSeconds(pid);
    } catch (const std::exception&) {
      // It has just ended: the last sample stands.
    }
  }
  std::string Text(const HostileServer& server, Millis ran) const {
    return std::to_string(peakBytes >> 10) + " KiB peak, " + std::to_string(cpuSeconds) +
           " s CPU in " + std::to_string(ran.count()) + " ms, " +
           std::to_string(server.Sent() >> 20) + " MiB from the server";
  }
};

std::string Described(const char* frontEnd, const Kind& kind, const char* end) {
  return std::string(frontEnd) + ", " + kind.name + ", " + end;
}

// The console's opening gives up at its ten seconds, with the screen given
// back; once the line is set, keys still end its waits; a stop signal ends
// it at once.
class AgainstHostileServer : public testing::TestWithParam<Kind> {};

std::string KindName(const testing::TestParamInfo<Kind>& info) {
  switch (info.param.hostility) {
    case Hostility::kOfferStorm:
      return "OfferStorm";
    case Hostility::kNotifyStorm:
      return "NotifyStorm";
    case Hostility::kEndlessSubnegotiation:
      return "EndlessSubnegotiation";
    case Hostility::kNotifyStormOnTheLine:
      return "NotifyStormOnTheLine";
  }
  return "?";
}

INSTANTIATE_TEST_SUITE_P(Servers, AgainstHostileServer, testing::ValuesIn(kKinds), KindName);

TEST_P(AgainstHostileServer, TheConsoleEndsAtItsDeadlineOrItsSignalWithinBoundedMemory) {
  const Kind& kind = GetParam();
  const bool onTheLine = kind.hostility == Hostility::kNotifyStormOnTheLine;
  for (const int signal : {0, SIGTERM, SIGINT}) {
    SCOPED_TRACE(Described("console", kind, signal == 0 ? "to the deadline" : "signalled"));
    HostileServer server(kind.hostility);
    ASSERT_TRUE(server.Listening());
    TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    Console c(dir.Path(), server.PortName(), {});
    if (!onTheLine) {
      ASSERT_TRUE(Appears(c, 12, 29, " ** TEST DE LA CARTE ** "));
    }
    Figures figures;
    const auto sampleFor = [&](Millis time) {
      const auto until = std::chrono::steady_clock::now() + time;
      while (c.Running() && std::chrono::steady_clock::now() < until) {
        figures.Sample(c.Pid());
        c.Pump(Millis(100));
      }
    };
    if (signal != 0) {
      sampleFor(Millis(1500));
      ASSERT_TRUE(c.Running()) << c.Output();
      ASSERT_TRUE(c.Signal(signal));
      EXPECT_TRUE(EndsWith(c, 128 + signal));
    } else if (onTheLine) {
      // The line is set: the board is asked who it is, and a key still
      // ends the wait for its answer.
      ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
      sampleFor(Millis(1500));
      c.Type("x");
      ASSERT_TRUE(PromptShown(c));
      figures.Sample(c.Pid());
      ASSERT_TRUE(c.Signal(SIGTERM));
      EXPECT_TRUE(EndsWith(c, 128 + SIGTERM));
    } else {
      sampleFor(Millis(2 * kPatience));
      const std::optional<ExitStatus> status = c.WaitForExit();
      ASSERT_TRUE(status);
      EXPECT_EQ(*status, (ExitStatus{1, 0}));
      EXPECT_NE(c.Output().find("no answer to the telnet negotiation within 10 s"),
                std::string::npos)
          << c.Output();
      EXPECT_EQ(c.TerminalLeftUnrestored(), "");
    }
    const auto ran = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(figures.peakBytes, kMemoryBound);
    std::cout << "[ figures  ] "
              << Described("console", kind,
                           signal != 0 ? "signal"
                           : onTheLine ? "a key"
                                       : "deadline")
              << ": " << figures.Text(server, ran) << "\n";
  }
}

// zevctl's opening follows its -t, as its wait for the board does; a stop
// signal before that ends it with the signal's status.
TEST_P(AgainstHostileServer, ZevctlEndsAtItsTimeoutOrItsSignalWithinBoundedMemory) {
  const Kind& kind = GetParam();
  for (const int signal : {0, SIGTERM, SIGINT}) {
    SCOPED_TRACE(Described("zevctl", kind, signal == 0 ? "to the deadline" : "signalled"));
    HostileServer server(kind.hostility);
    ASSERT_TRUE(server.Listening());
    TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    CtlProcess run(dir.Path(), {"-p", server.PortName(), "-t", "3", "identify"});
    Figures figures;
    const auto until = start + (signal != 0 ? Millis(1500) : Millis(2 * kPatience));
    while (std::chrono::steady_clock::now() < until && !run.WaitForError("\n", Millis(100))) {
      figures.Sample(run.Pid());
    }
    if (signal != 0) run.Signal(signal);
    const CtlResult result = run.Finish(kPatience);
    const auto ran = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
    if (signal != 0) {
      EXPECT_EQ(result.status, (ExitStatus{128 + signal, 0})) << result.err;
    } else {
      // In the opening, or once the line is set, waiting for the board.
      const bool onTheLine = kind.hostility == Hostility::kNotifyStormOnTheLine;
      EXPECT_NE(result.status.code, 0) << result.err;
      EXPECT_NE(result.err.find(onTheLine ? "no reply to S within 3 s"
                                          : "no answer to the telnet negotiation within 3 s"),
                std::string::npos)
          << result.err;
    }
    EXPECT_LT(figures.peakBytes, kMemoryBound);
    std::cout << "[ figures  ] " << Described("zevctl", kind, signal == 0 ? "deadline" : "signal")
              << ": " << figures.Text(server, ran) << "\n";
  }
}

}  // namespace
}  // namespace zev::e2e
