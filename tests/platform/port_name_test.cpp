/*
 * Checks how a port argument becomes a kind plus either a device path or a host and a port. Three
 * functions are given the same strings: ParsePortName yields the parts, PortDevice the name once
 * the ZEV_COM variables are applied, and PortNameProblem the message for a bad argument. An
 * unknown number gives kNone quietly, while a malformed network name throws. The variables belong
 * to the whole process, so the tests that set them clear them at their end.
 */
#include "platform/port_name.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/error_number.h"

namespace zev {
namespace {

using Kind = PortName::Kind;

// The console's numbers 1 to 4 name ports; any other number names none,
// whichever front end is given it.
TEST(ParsePortName, PortNumbersMapToDevices) {
  ::unsetenv("ZEV_COM1");
  ::unsetenv("ZEV_COM4");
  ::setenv("ZEV_COM2", "/dev/ttyUSB0", 1);
  ::setenv("ZEV_COM3", "", 1);
  struct Case {
    const char* argument;
    const char* device;
  };
  // Without a device from its variable, number N falls back to /dev/ttyS(N-1): "1" gives
  // /dev/ttyS0 and "4" gives /dev/ttyS3. "2" takes the path in ZEV_COM2 instead.
  const Case kCases[] = {
      {"1", "/dev/ttyS0"},
      {"2", "/dev/ttyUSB0"},
      {"3", "/dev/ttyS2"},
      {"4", "/dev/ttyS3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(ParsePortName(c.argument), (PortName{Kind::kDevice, c.device, "", ""}));
    EXPECT_EQ(PortDevice(c.argument), c.device);
    EXPECT_EQ(PortNameProblem(c.argument), "");
  }
  // The whole argument must be one of the four numbers: "12" is not port 1 with something after
  // it. Nor does it become a device path, as "ttyS1" does below.
  for (const char* argument : {"12", "1234", "5", "0"}) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(ParsePortName(argument), (PortName{Kind::kNone, "", "", ""}));
    EXPECT_EQ(PortNameProblem(argument),
              std::string("a port is 1 to 4, a device path, tcp:HOST:PORT or rfc2217:HOST:PORT, "
                          "not ") +
                  argument);
    EXPECT_EQ(PortDevice(argument), argument);
  }
  EXPECT_EQ(PortNameProblem(""),
            "a port is 1 to 4, a device path, tcp:HOST:PORT or rfc2217:HOST:PORT");
  ::unsetenv("ZEV_COM2");
  ::unsetenv("ZEV_COM3");
}

TEST(ParsePortName, AVariableMayNameAPortOnAnotherMachine) {
  ::setenv("ZEV_COM2", "rfc2217:bench4:3001", 1);
  ::setenv("ZEV_COM4", "tcp:[::1]:7", 1);
  ::setenv("ZEV_COM3", "tcp:nohost", 1);
  // The variable's value is parsed like a typed name. The host loses its brackets here, while
  // PortDevice returns the value whole.
  EXPECT_EQ(ParsePortName("2"), (PortName{Kind::kRfc2217, "", "bench4", "3001"}));
  EXPECT_EQ(ParsePortName("4"), (PortName{Kind::kTcp, "", "::1", "7"}));
  EXPECT_EQ(PortDevice("2"), "rfc2217:bench4:3001");
  EXPECT_EQ(PortDevice("4"), "tcp:[::1]:7");
  // The variable is the opening's to refuse, not the name's.
  EXPECT_THROW(ParsePortName("3"), RuntimeFailure);
  EXPECT_EQ(PortNameProblem("3"), "");
  ::unsetenv("ZEV_COM2");
  ::unsetenv("ZEV_COM3");
  ::unsetenv("ZEV_COM4");
}

TEST(PortDevice, AnyOtherNameIsItself) {
  // PortDevice does not validate: "tcp:bench4" has no port, yet comes back unchanged.
  // ParsePortName is what refuses it.
  for (const char* name : {"/dev/ttyACM0", "./board.tty", "tcp:bench4:3001", "tcp:bench4"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PortDevice(name), name);
  }
}

TEST(ParsePortName, EachKindAndItsParts) {
  struct Case {
    const char* name;
    PortName port;
  };
  // Brackets let an IPv6 host hold colons, and a zone such as %eth0 stays part of the host. Ports
  // 1 and 65535 are the ends of the accepted range.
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
  // An IPv6 address without brackets is refused, since its colons hide where the port starts. A
  // port is plain digits from 1 to 65535 with no leading zero, so 0, 65536 and 03001 all fail.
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
    EXPECT_NE(PortNameProblem(name), "");
  }
}

}  // namespace
}  // namespace zev
