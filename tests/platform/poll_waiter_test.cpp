#include "platform/poll_waiter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/error_number.h"
#include "platform/posix_clock.h"
#include "platform/posix_serial_port.h"

namespace zev {
namespace {

// A board's port on a pseudo-terminal: the test writes from the board's side.
class PollWaiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    port_ =
        std::make_unique<PosixSerialPort>(::ptsname(master_), "COM2", clock_, waiter_, &waiter_);
  }
  void TearDown() override {
    port_.reset();
    if (master_ >= 0) ::close(master_);
  }
  Micros Elapsed(Micros since) const { return clock_.Now() - since; }

  PosixClock clock_;
  StopSignals signals_;
  PollWaiter waiter_{clock_, signals_};
  int master_ = -1;
  std::unique_ptr<PosixSerialPort> port_;
};

TEST_F(PollWaiterTest, ADeadlineEndsTheWaitWithoutBytes) {
  const Micros start = clock_.Now();
  waiter_.Wait({.bytes = 1}, start + 50 * kMicrosPerMilli);
  EXPECT_GE(Elapsed(start), 50 * kMicrosPerMilli);
  EXPECT_LT(Elapsed(start), 1000 * kMicrosPerMilli);
  EXPECT_EQ(port_->BytesWaiting(), 0u);
}

// Bytes awaited from a far end that has gone can never come: the wait
// raises the lost line at once instead of sleeping to its deadline.
TEST_F(PollWaiterTest, AFarEndThatGoesEndsTheWaitAsALostLine) {
  std::jthread board([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(std::exchange(master_, -1));
  });
  const Micros start = clock_.Now();
  EXPECT_THROW(waiter_.Wait({.bytes = 1}, start + 5 * kMicrosPerSecond), LostLine);
  EXPECT_LT(Elapsed(start), kMicrosPerSecond);
}

TEST_F(PollWaiterTest, TheBytesAskedForEndTheWaitAtOnce) {
  std::jthread board([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::write(master_, "AB", 2), 2);
  });
  const Micros start = clock_.Now();
  waiter_.Wait({.bytes = 2}, start + 5 * kMicrosPerSecond);
  EXPECT_LT(Elapsed(start), kMicrosPerSecond);
  EXPECT_EQ(port_->Read(2), "AB");
}

// The rest of a checksum long after its soonest time still ends the wait.
TEST_F(PollWaiterTest, AnAnswerWhoseRestComesLateStillArrives) {
  std::jthread board([this] {
    ASSERT_EQ(::write(master_, "1", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(::write(master_, "F90", 3), 3);
  });
  const Micros start = clock_.Now();
  while (port_->BytesBuffered() < 4 && Elapsed(start) < kMicrosPerSecond) {
    waiter_.Wait({.bytes = 4}, start + 5 * kMicrosPerSecond);
  }
  EXPECT_EQ(port_->Read(4), "1F90");
}

// A clock that never moves keeps the wait in its sleep until the rest of
// an answer is due, with the first character still in the kernel: a
// signal must end that sleep too.
TEST_F(PollWaiterTest, AStopSignalEndsTheWaitForTheRestOfAnAnswer) {
  struct StoppedClock : Clock {
    Micros Now() const override { return kMicrosPerSecond; }
    double SecondsSinceMidnight() const override { return 0; }
  } stopped;
  port_.reset();  // one program per port
  PollWaiter waiter(stopped, signals_);
  PosixSerialPort port(::ptsname(master_), "COM1", stopped, waiter, &waiter);
  ASSERT_EQ(::write(master_, "1", 1), 1);
  std::jthread signal([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::raise(SIGTERM);
  });
  const Micros start = clock_.Now();
  EXPECT_THROW(waiter.Wait({.bytes = 4}, std::nullopt), ProgramExit);
  EXPECT_LT(Elapsed(start), kMicrosPerSecond);
  EXPECT_EQ(port.BytesBuffered(), 0u) << "the wait was not for the rest";
}

TEST_F(PollWaiterTest, ABoardGoneEndsTheWaitWithALineError) {
  ::close(master_);
  master_ = -1;
  try {
    waiter_.Wait({.bytes = 1}, clock_.Now() + 5 * kMicrosPerSecond);
    FAIL() << "the wait did not end";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceIoError);
  }
}

// Every waiter wakes, in whichever thread: the pipe stays readable.
TEST_F(PollWaiterTest, AStopSignalEndsEveryWait) {
  PollWaiter other(clock_, signals_);
  int ended = 0;
  std::jthread second([&] {
    try {
      other.Wait({}, std::nullopt);
    } catch (const ProgramExit& exit) {
      ended = exit.Status();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::raise(SIGTERM);
  EXPECT_THROW(waiter_.Wait({.bytes = 1}, std::nullopt), ProgramExit);
  second.join();
  EXPECT_EQ(ended, 128 + SIGTERM);
  EXPECT_EQ(signals_.Received(), SIGTERM);
  EXPECT_THROW(waiter_.Yield(), ProgramExit);
}

// Held, a stop wakes the wait it comes in once and then lets waits sleep
// to their deadlines, the board's bytes still waking them; released, it goes on.
TEST_F(PollWaiterTest, AHeldStopWakesOnceAndGoesOnWhenReleased) {
  waiter_.HoldStop(true);
  std::jthread signal([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::raise(SIGINT);
  });
  Micros start = clock_.Now();
  waiter_.Wait({.bytes = 1}, start + 5 * kMicrosPerSecond);
  EXPECT_LT(Elapsed(start), kMicrosPerSecond);
  EXPECT_TRUE(waiter_.StopPending());
  waiter_.Yield();

  start = clock_.Now();
  waiter_.Wait({.bytes = 1}, start + 50 * kMicrosPerMilli);
  EXPECT_GE(Elapsed(start), 50 * kMicrosPerMilli);
  ASSERT_EQ(::write(master_, "C", 1), 1);
  start = clock_.Now();
  waiter_.Wait({.bytes = 1}, start + 5 * kMicrosPerSecond);
  EXPECT_LT(Elapsed(start), kMicrosPerSecond);
  EXPECT_EQ(port_->Read(1), "C");

  waiter_.HoldStop(false);
  try {
    waiter_.EndIfStopped();
    FAIL() << "the stop did not go on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.Status(), 128 + SIGINT);
  }
  EXPECT_THROW(waiter_.Wait({}, std::nullopt), ProgramExit);
}

}  // namespace
}  // namespace zev
