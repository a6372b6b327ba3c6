/*
 * Checks which device path PortDevice gives for a console number, with and without a ZEV_COM
 * variable set, and for other names.
 */
#include "platform/named_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace zev {
namespace {

TEST(PortDevice, TheConsolesNumbersOrADevicePath) {
  ::setenv("ZEV_COM3", "/dev/ttyUSB7", 1);
  ::unsetenv("ZEV_COM1");
  struct Case {
    const char* name;
    const char* device;
  };
  // Number 3 follows its variable, 1 falls back to ttyS0, and 5 comes back unchanged.
  const Case kCases[] = {
      {"1", "/dev/ttyS0"}, {"3", "/dev/ttyUSB7"},
      {"4", "/dev/ttyS3"}, {"/dev/ttyACM0", "/dev/ttyACM0"},
      {"5", "5"},          {"./board.tty", "./board.tty"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PortDevice(c.name), c.device);
  }
  ::unsetenv("ZEV_COM3");
}

}  // namespace
}  // namespace zev
