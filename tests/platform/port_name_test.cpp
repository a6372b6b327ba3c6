#include "platform/port_name.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/error_number.h"

namespace zev {
namespace {

using Kind = PortName::Kind;

TEST(ConsolePortName, PortNumbersMapToDevices) {
  ::unsetenv("ZEV_COM1");
  ::unsetenv("ZEV_COM4");
  ::setenv("ZEV_COM2", "/dev/ttyUSB0", 1);
  ::setenv("ZEV_COM3", "", 1);
  struct Case {
    const char* argument;
    const char* device;
  };
  const Case kCases[] = {
      {"1", "/dev/ttyS0"},
      {"2", "/dev/ttyUSB0"},
      {"3", "/dev/ttyS2"},
      {"4", "/dev/ttyS3"},
      {"12", ""},
      {"1234", ""},
      {"5", ""},
      {"0", ""},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(ConsolePortName(c.argument), c.device);
  }
  ::unsetenv("ZEV_COM2");
  ::unsetenv("ZEV_COM3");
}

TEST(ConsolePortName, AVariableMayNameAPortOnAnotherMachine) {
  ::setenv("ZEV_COM2", "rfc2217:bench4:3001", 1);
  ::setenv("ZEV_COM4", "tcp:[::1]:7", 1);
  EXPECT_EQ(ConsolePortName("2"), "rfc2217:bench4:3001");
  EXPECT_EQ(ConsolePortName("4"), "tcp:[::1]:7");
  ::unsetenv("ZEV_COM2");
  ::unsetenv("ZEV_COM4");
}

TEST(ParsePortName, EachKindAndItsParts) {
  struct Case {
    const char* name;
    PortName port;
  };
  const Case kCases[] = {
      {"/dev/ttyUSB0", {Kind::kDevice, "/dev/ttyUSB0", "", ""}},
      {"ttyS1", {Kind::kDevice, "ttyS1", "", ""}},
      // Only the two prefixes, in lower case, name a network port.
      {"TCP:bench4:3001", {Kind::kDevice, "TCP:bench4:3001", "", ""}},
      {"/dev/tcp:1", {Kind::kDevice, "/dev/tcp:1", "", ""}},
      {"tcp:bench4:3001", {Kind::kTcp, "", "bench4", "3001"}},
      {"rfc2217:bench4:3001", {Kind::kRfc2217, "", "bench4", "3001"}},
      {"rfc2217:192.168.7.20:1", {Kind::kRfc2217, "", "192.168.7.20", "1"}},
      {"tcp:[::1]:65535", {Kind::kTcp, "", "::1", "65535"}},
      {"rfc2217:[fe80::1%eth0]:3001", {Kind::kRfc2217, "", "fe80::1%eth0", "3001"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParsePortName(c.name), c.port);
  }
}

TEST(ParsePortName, ANetworkNameWithoutItsHostOrPortIsNoPort) {
  const char* const kNames[] = {
      "tcp:",          "tcp:bench4",       "rfc2217:bench4:",       "rfc2217::3001",
      "tcp:[::1]3001", "tcp:[::1",         "tcp:::1:3001",          "tcp:[]:3001",
      "tcp:bench4:0",  "tcp:bench4:65536", "tcp:bench4:03001",      "tcp:bench4:30a1",
      "tcp:bench4:-1", "tcp:bench4:3001:", "rfc2217:bench4:telnet",
  };
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    try {
      ParsePortName(name);
      ADD_FAILURE() << "accepted";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.Number(), ErrorNumber::kDeviceUnavailable);
      EXPECT_NE(std::string(failure.what()).find(name), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace zev
