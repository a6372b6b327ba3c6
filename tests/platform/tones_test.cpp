/*
 * Plays tunes against a clock that moves only when told to, and checks exactly when tones reach
 * the audio sink. The player waits through JumpWaiter, which moves the clock to the deadline, and
 * RecordingSink stamps each Start with that clock's time. The tests then compare the stamps and
 * the time at which Play returned.
 */
#include "platform/tones.h"

#include <gtest/gtest.h>

#include <vector>

namespace zev {
namespace {

class StepClock : public Clock {
 public:
  Micros Now() const override { return now; }
  double SecondsSinceMidnight() const override { return 0; }
  Micros now = 0;
};

// Sleeping is jumping the clock to the deadline.
class JumpWaiter : public Waiter {
 public:
  explicit JumpWaiter(StepClock& clock) : clock_(clock) {}
  void Wait(WakeOn, std::optional<Micros> deadline) override {
    ASSERT_TRUE(deadline.has_value()) << "a tone wait without a deadline never ends";
    // A deadline already past leaves the clock alone, so time does not run backwards.
    if (*deadline > clock_.now) clock_.now = *deadline;
  }

 private:
  StepClock& clock_;
};

struct Started {
  int hertz;
  Micros at;
  Micros duration;
  bool operator==(const Started&) const = default;
};

class RecordingSink : public AudioSink {
 public:
  explicit RecordingSink(const StepClock& clock) : clock_(clock) {}
  void Start(int hertz, Micros duration) override {
    started.push_back({hertz, clock_.now, duration});
  }
  std::vector<Started> started;

 private:
  const StepClock& clock_;
};

class TonePlayerTest : public ::testing::Test {
 protected:
  // Declared first because the members below are built from it, in this order.
  StepClock clock;
  JumpWaiter waiter{clock};
  RecordingSink sink{clock};
  TonePlayer player{clock, waiter, sink};
};

// One tick is 1/18.2 s = 54945 us.
TEST_F(TonePlayerTest, ATuneReturnsWhenItsLastToneStarts) {
  player.Play({{2500, 2}, {20000, 1}, {800, 3}});
  EXPECT_EQ(clock.now, 164835);  // 2 + 1 ticks
  const std::vector<Started> expected = {{2500, 0, 109890}, {800, 164835, 164835}};
  EXPECT_EQ(sink.started, expected);  // the pause is silence, never synthesised
}

TEST_F(TonePlayerTest, ASecondTuneQueuesBehindTheLastToneOfTheFirst) {
  player.Play({{500, 2}, {20000, 1}, {800, 2}});  // returns at 3 ticks, busy until 5
  player.Play({{2500, 1}});
  // The first tune's last tone ends at 5 ticks, 5 * 54945 = 274725.
  EXPECT_EQ(clock.now, 274725);
  ASSERT_EQ(sink.started.size(), 3u);
  EXPECT_EQ(sink.started[2], (Started{2500, 274725, 54945}));
}

TEST_F(TonePlayerTest, ATuneAfterSilenceStartsAtOnce) {
  player.Play({{500, 2}});
  // Well past 109890, when the first tune ended, so the next must start from now.
  clock.now = 1000000;
  player.Play({{800, 1}});
  EXPECT_EQ(clock.now, 1000000);
  EXPECT_EQ(sink.started.back(), (Started{800, 1000000, 54945}));
}

}  // namespace
}  // namespace zev
