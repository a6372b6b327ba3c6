#include "platform/posix_serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/error_number.h"
#include "platform/open_port.h"
#include "platform/posix_clock.h"

namespace zev {
namespace {

class SleepingWaiter : public Waiter {
 public:
  explicit SleepingWaiter(const Clock& clock) : clock_(clock) {}
  void Wait(WakeOn, std::optional<Micros> deadline) override {
    const Micros now = clock_.Now();
    const Micros until = deadline ? *deadline : now + 10 * kMicrosPerMilli;
    if (until > now) std::this_thread::sleep_for(std::chrono::microseconds(until - now));
  }

 private:
  const Clock& clock_;
};

// A pseudo-terminal pair: the test plays the board on the master side, the
// port under test opens the slave.
class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave = ::ptsname(master);
  }
  void TearDown() override {
    if (master >= 0) ::close(master);
  }

  std::unique_ptr<PosixSerialPort> OpenPort() {
    return std::make_unique<PosixSerialPort>(slave, "COM2", clock, waiter, nullptr);
  }

  // Feeds bytes in from the board's side, pumping the port while the
  // pseudo-terminal's own buffer is full.
  void BoardSends(PosixSerialPort& port, const std::string& bytes) {
    std::size_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    while (sent < bytes.size()) {
      const ssize_t n = ::write(master, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
      port.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // What the board receives: `count` bytes (waiting up to a second for
  // them), and anything that follows within 100 ms.
  std::string BoardReceives(std::size_t count) {
    std::string got;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const bool enough = got.size() >= count;
      if (!enough && std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) break;
      pollfd in{master, POLLIN, 0};
      if (::poll(&in, 1, enough ? 100 : 50) <= 0) {
        if (enough) break;
        continue;
      }
      char chunk[512];
      const ssize_t n = ::read(master, chunk, sizeof chunk);
      if (n > 0) got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

  // Waits up to a second for the port to hold `count` bytes.
  bool AwaitBytes(PosixSerialPort& port, std::size_t count) {
    const auto start = std::chrono::steady_clock::now();
    while (port.BytesWaiting() < count) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  PosixClock clock;
  SleepingWaiter waiter{clock};
  int master = -1;
  std::string slave;
};

std::string AllByteValues() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays) {
  auto port = OpenPort();
  const std::string bytes = AllByteValues() + "\r\n\r\x1a\x11\x13";
  port->Write(bytes);
  EXPECT_EQ(BoardReceives(bytes.size()), bytes) << "bytes added, dropped or translated";

  BoardSends(*port, bytes);
  ASSERT_TRUE(AwaitBytes(*port, bytes.size()));
  EXPECT_EQ(port->BytesWaiting(), bytes.size());
  EXPECT_EQ(port->Read(10), bytes.substr(0, 10));
  EXPECT_EQ(port->Read(1000), bytes.substr(10));
  EXPECT_EQ(port->BytesWaiting(), 0u);
}

TEST_F(SerialPortTest, APseudoTerminalWithoutLowLatencyIsUsedAsItIs) {
  auto port = OpenPort();
  EXPECT_FALSE(port->LowLatencyActive()) << "a pseudo-terminal has no serial settings";
  port->Write("S");
  EXPECT_EQ(BoardReceives(1), "S");
}

// A clock the test moves by hand, so the times a wait is told are exact.
class HandClock : public Clock {
 public:
  Micros Now() const override { return now; }
  double SecondsSinceMidnight() const override { return 0; }
  Micros now = 1000000;
};

// Takes in what the board sent until the ring holds `count` bytes, for up to
// a second (the hand clock does not move meanwhile).
bool PumpUntil(PosixSerialPort& port, std::size_t count) {
  const auto start = std::chrono::steady_clock::now();
  for (port.Pump(); port.BytesBuffered() < count; port.Pump()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// At 9600 baud a character takes 11 / 9600 s, 1146 us rounded up: the rest
// of an answer is due that long a character after the first came.
TEST_F(SerialPortTest, TheRestOfAPacedAnswerIsDueAtTheLinesRate) {
  HandClock hand;
  PosixSerialPort port(slave, "COM2", hand, waiter, nullptr);
  EXPECT_EQ(port.RestDue(4), std::nullopt) << "nothing has come: poll as usual";

  BoardSends(port, "1");
  ASSERT_TRUE(PumpUntil(port, 1));
  const Micros first = hand.now;
  struct Case {
    std::size_t wanted;
    std::optional<Micros> due;
  };
  const Case kCases[] = {
      {1, std::nullopt},        // all there
      {4, first + 3 * 1146},    // a checksum: three characters more
      {100, first + 8 * 1146},  // a long answer: eight characters at a time
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(port.RestDue(c.wanted), c.due);
  }
  hand.now = first + 3 * 1146;
  EXPECT_EQ(port.RestDue(4), std::nullopt) << "once due, a late character wakes the poll";
  EXPECT_EQ(port.Read(1), "1");

  // A hundred characters at once: a line faster than the board's.
  BoardSends(port, std::string(100, 'x'));
  hand.now += kMicrosPerSecond;
  ASSERT_TRUE(PumpUntil(port, 100));
  EXPECT_EQ(port.RestDue(256), std::nullopt);
}

// Waits up to a second until the kernel holds `count` bytes for the port.
bool KernelHolds(const PosixSerialPort& port, int count) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int held = 0;
    if (::ioctl(port.Fd(), FIONREAD, &held) == 0 && held >= count) return true;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The first character of a checksum seen, the port reads nothing until the
// other three can be there, and then all four in one go.
TEST_F(SerialPortTest, AnAnswerIsReadOnceWhenItsRestIsDue) {
  HandClock hand;
  PosixSerialPort port(slave, "COM2", hand, waiter, nullptr);
  BoardSends(port, "1");
  ASSERT_TRUE(KernelHolds(port, 1));
  const Micros seen = hand.now;
  port.OnPoll(POLLIN, 4);
  EXPECT_EQ(port.BytesBuffered(), 0u) << "read before the rest could come";
  EXPECT_EQ(port.RestDue(4), seen + 3 * 1146);
  EXPECT_EQ(port.RestDue(100), seen + 8 * 1146) << "a long answer: eight characters at a time";

  BoardSends(port, "F90");
  ASSERT_TRUE(KernelHolds(port, 4));
  hand.now = seen + 3 * 1146;
  port.OnPoll(POLLIN, 4);
  EXPECT_EQ(port.BytesBuffered(), 4u);
  EXPECT_EQ(port.Read(4), "1F90");

  // One character awaited: read the moment it comes.
  BoardSends(port, "!");
  ASSERT_TRUE(KernelHolds(port, 1));
  port.OnPoll(POLLIN, 1);
  EXPECT_EQ(port.Read(1), "!");
}

// The rest later than its soonest time: the port is polled as usual again
// and takes each character as it comes.
TEST_F(SerialPortTest, TheRestOfAnAnswerThatComesLateIsTakenWhenItComes) {
  HandClock hand;
  PosixSerialPort port(slave, "COM2", hand, waiter, nullptr);
  BoardSends(port, "1F");
  ASSERT_TRUE(KernelHolds(port, 2));
  const Micros seen = hand.now;
  port.OnPoll(POLLIN, 4);
  hand.now = seen + 3 * 1146;
  port.OnPoll(POLLIN, 4);
  EXPECT_EQ(port.BytesBuffered(), 2u);
  EXPECT_EQ(port.RestDue(4), std::nullopt) << "late: the next character wakes the poll";

  BoardSends(port, "90");
  ASSERT_TRUE(KernelHolds(port, 2));
  hand.now += 10 * kMicrosPerMilli;
  port.OnPoll(POLLIN, 4);
  EXPECT_EQ(port.Read(4), "1F90");
}

// An unpaced line (a simulation, an adapter's bursts) brings whole answers
// at once: they are read the moment they are seen, until an answer comes
// at the board's pace again.
TEST_F(SerialPortTest, ALineFasterThanTheBoardsIsReadAtOnce) {
  HandClock hand;
  PosixSerialPort port(slave, "COM2", hand, waiter, nullptr);
  BoardSends(port, "ZEV130 V2.00");
  ASSERT_TRUE(KernelHolds(port, 12));
  const Micros seen = hand.now;
  port.OnPoll(POLLIN, 12);
  hand.now = seen + 8 * 1146;
  port.OnPoll(POLLIN, 12);
  ASSERT_EQ(port.Read(12), "ZEV130 V2.00") << "twelve characters in the time of nine";

  BoardSends(port, "1F90");
  ASSERT_TRUE(KernelHolds(port, 4));
  port.OnPoll(POLLIN, 4);
  ASSERT_EQ(port.Read(4), "1F90") << "not left for its due time";

  BoardSends(port, "2");
  ASSERT_TRUE(KernelHolds(port, 1));
  hand.now += kMicrosPerSecond;
  port.OnPoll(POLLIN, 4);
  EXPECT_EQ(port.Read(1), "2") << "read at once, and only the first had come";

  BoardSends(port, "3");
  ASSERT_TRUE(KernelHolds(port, 1));
  hand.now += kMicrosPerSecond;
  port.OnPoll(POLLIN, 4);
  EXPECT_EQ(port.BytesBuffered(), 0u) << "at the board's pace again: the rest is awaited";
}

TEST_F(SerialPortTest, TheRingHoldsExactly32767UnreadBytes) {
  auto port = OpenPort();
  std::string data(kReceiveRingSize, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  BoardSends(*port, data);
  ASSERT_TRUE(AwaitBytes(*port, 32767));
  EXPECT_EQ(port->Read(40000), data);
}

// The far end goes (an adapter pulled, a board's pseudo-terminal closed):
// what came before is still read, and sending raises the lost line, not a
// line error.
TEST_F(SerialPortTest, AFarEndThatGoesIsALostLine) {
  auto port = OpenPort();
  ASSERT_EQ(::write(master, "ZE", 2), 2);
  ASSERT_TRUE(AwaitBytes(*port, 2));
  ::close(master);
  master = -1;
  port->Pump();
  EXPECT_TRUE(port->LineLost());
  EXPECT_EQ(port->PollEvents(), 0);
  EXPECT_EQ(port->Read(10), "ZE");
  try {
    port->Write("S");
    ADD_FAILURE() << "sent to a far end that has gone";
  } catch (const LostLine& lost) {
    EXPECT_EQ(lost.Number(), ErrorNumber::kDeviceIoError);
    EXPECT_NE(std::string(lost.what()).find(slave), std::string::npos) << lost.what();
  }
}

TEST_F(SerialPortTest, BytesBeyondTheRingWaitInTheKernelAndAreNotLost) {
  auto port = OpenPort();
  std::string data(kReceiveRingSize + 1000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
  BoardSends(*port, data);
  ASSERT_TRUE(AwaitBytes(*port, kReceiveRingSize));
  EXPECT_EQ(port->BytesWaiting(), kReceiveRingSize);
  EXPECT_FALSE(port->Pollable()) << "a full ring must not keep poll() waking";
  std::string got = port->Read(kReceiveRingSize);
  ASSERT_TRUE(AwaitBytes(*port, 1000));
  got += port->Read(1000);
  EXPECT_EQ(got, data);
}

TEST_F(SerialPortTest, AClosedFarEndStopsPollingAndFailsWrites) {
  auto port = OpenPort();
  ::close(master);
  master = -1;
  port->BytesWaiting();
  EXPECT_FALSE(port->Pollable()) << "poll() would wake for ever on the hung-up device";
  try {
    port->Write("S");
    ADD_FAILURE() << "no failure raised";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceIoError);
  }
}

TEST_F(SerialPortTest, ADeviceTheUserMayNotOpenNamesTheDialoutGroup) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root, which may open any device";
  ASSERT_EQ(::chmod(slave.c_str(), 0), 0);
  try {
    OpenPort();
    ADD_FAILURE() << "opened";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kPermissionDenied);
    const std::string report = failure.what();
    EXPECT_NE(report.find(slave), std::string::npos) << report;
    EXPECT_NE(report.find("dialout"), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << report;
  }
}

TEST_F(SerialPortTest, TheOpenerFindsThePortAndRefusesWhatIsNoPort) {
  const std::string plainFile =
      (std::filesystem::temp_directory_path() / ("zev-not-a-tty-" + std::to_string(::getpid())))
          .string();
  std::ofstream(plainFile) << "x";
  ::setenv("ZEV_COM3", slave.c_str(), 1);
  ::setenv("ZEV_COM4", "/nonexistent/ttyZ9", 1);
  ::setenv("ZEV_COM1", plainFile.c_str(), 1);
  PortOpener opener(clock, waiter, nullptr, PortLabels::kConsole);

  auto link = opener.Open("3");
  link->Write(std::string("\x00\xff", 2));
  EXPECT_EQ(BoardReceives(2), std::string("\x00\xff", 2));

  struct Case {
    const char* argument;
    const char* reportNames;
  };
  const Case kCases[] = {{"12", "COM12"}, {"4", "/nonexistent/ttyZ9"}, {"1", plainFile.c_str()}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argument);
    try {
      opener.Open(c.argument);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceUnavailable);
      EXPECT_NE(std::string(failure.what()).find(c.reportNames), std::string::npos)
          << failure.what();
    }
  }
  ::unsetenv("ZEV_COM1");
  ::unsetenv("ZEV_COM3");
  ::unsetenv("ZEV_COM4");
  std::filesystem::remove(plainFile);
}

}  // namespace
}  // namespace zev
