// The request for low latency on opening and the flag put back at close,
// through the kernel's serial settings of a device the test plays.
#include "platform/low_latency.h"

#include <gtest/gtest.h>
#include <linux/serial.h>

#include <vector>

namespace zev {
namespace {

// A device's serial settings: absent (a pseudo-terminal), refusing every
// change (a driver that does not take the flag) or taking it.
class DeviceSettings : public SerialSettings {
 public:
  std::optional<int> flags;
  bool refuses = false;
  std::vector<int> asked;  // every SetFlags, in order

  std::optional<int> Flags() override { return flags; }
  bool SetFlags(int newFlags) override {
    asked.push_back(newFlags);
    if (refuses || !flags) return false;
    flags = newFlags;
    return true;
  }
};

constexpr int kOther = ASYNC_SKIP_TEST;  // a flag the device had beforehand

TEST(LowLatency, AskedAtOpeningAndPutBackAtClose) {
  struct Case {
    const char* name;
    std::optional<int> before;
    bool refuses;
    bool active;                   // while open
    std::vector<int> asked;        // over the whole life
    std::optional<int> afterward;  // the device's flags after close
  };
  const Case kCases[] = {
      {"taken", kOther, false, true, {kOther | ASYNC_LOW_LATENCY, kOther}, kOther},
      {"already set: left as it was",
       kOther | ASYNC_LOW_LATENCY,
       false,
       true,
       {},
       kOther | ASYNC_LOW_LATENCY},
      {"refused: used as it is", kOther, true, false, {kOther | ASYNC_LOW_LATENCY}, kOther},
      {"absent: nothing asked", std::nullopt, false, false, {}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceSettings device;
    device.flags = c.before;
    device.refuses = c.refuses;
    {
      const LowLatency lowLatency(device);
      EXPECT_EQ(lowLatency.Active(), c.active);
      if (c.active) {
        ASSERT_TRUE(device.flags);
        EXPECT_NE(*device.flags & ASYNC_LOW_LATENCY, 0);
      }
    }
    EXPECT_EQ(device.asked, c.asked);
    EXPECT_EQ(device.flags, c.afterward);
  }
}

TEST(LowLatency, OnlyItsOwnFlagGoesBack) {
  DeviceSettings device;
  device.flags = 0;
  {
    const LowLatency lowLatency(device);
    *device.flags |= kOther;  // changed by someone else while the port was open
  }
  EXPECT_EQ(device.flags, kOther);
}

}  // namespace
}  // namespace zev
