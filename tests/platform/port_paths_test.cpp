#include "platform/port_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/open_port.h"
#include "platform/posix_clock.h"

namespace zev {
namespace {

namespace fs = std::filesystem;

// A device and a by-id directory of links, as udev makes them, in a scratch
// directory: the port is found by its device whatever name it is given.
TEST(PathsOfPort, TheDeviceAndItsStableName) {
  std::string pattern = (fs::temp_directory_path() / "zev_ports.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = fs::canonical(pattern);
  std::ofstream(dir / "ttyUSB0").put('x');
  std::ofstream(dir / "ttyUSB1").put('x');
  fs::create_directory(dir / "by-id");
  fs::create_symlink("../ttyUSB1", dir / "by-id" / "usb-FTDI_FT232R_A1-if00-port0");
  fs::create_symlink("../gone", dir / "by-id" / "usb-gone-if00-port0");
  fs::create_symlink(dir / "ttyUSB1", dir / "bench-left");
  const std::string byId = (dir / "by-id").string();
  const std::string stable = (dir / "by-id" / "usb-FTDI_FT232R_A1-if00-port0").string();

  struct Case {
    std::string name;
    std::string device;
    std::optional<std::string> byId;
  };
  const Case kCases[] = {
      {(dir / "ttyUSB1").string(), (dir / "ttyUSB1").string(), stable},
      {(dir / "bench-left").string(), (dir / "ttyUSB1").string(), stable},
      {stable, (dir / "ttyUSB1").string(), stable},
      {(dir / "ttyUSB0").string(), (dir / "ttyUSB0").string(), std::nullopt},
      {(dir / "none").string(), (dir / "none").string(), std::nullopt},
      {"tcp:bench4:3001", "tcp:bench4:3001", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PortPaths paths = PathsOfPort(c.name, byId);
    EXPECT_EQ(paths.device, c.device);
    EXPECT_EQ(paths.byId, c.byId);
  }
  fs::remove_all(dir);
}

// A scratch machine (ZEV_PORTS_ROOT) with an adapter as udev names it: the
// opener's stable name of a port is its by-id link, whatever the port was
// called, and the name itself where there is none.
class StableNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zev_root.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = fs::canonical(pattern);
    fs::create_directories(root / "dev" / "serial" / "by-id");
    std::ofstream(root / "dev" / "ttyUSB3").put('x');
    std::ofstream(root / "dev" / "ttyUSB4").put('x');
    std::ofstream(root / "dev" / "ttyS0").put('x');
    byId = root / "dev" / "serial" / "by-id" / "usb-ZEV_Board_A1-if00-port0";
    fs::create_symlink("../../ttyUSB3", byId);
    fs::create_symlink("../../ttyUSB9", root / "dev" / "serial" / "by-id" / "usb-unplugged");
    ::setenv("ZEV_PORTS_ROOT", root.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZEV_PORTS_ROOT");
    ::unsetenv("ZEV_COM3");
    fs::remove_all(root);
  }

  fs::path root;
  fs::path byId;
  PosixClock clock;
  struct NoWait : Waiter {
    void Wait(WakeOn, std::optional<Micros>) override {}
  } waiter;
  PortOpener opener{clock, waiter, nullptr, PortLabels::kAsGiven};
};

TEST_F(StableNameTest, AnAdapterIsFoundAgainByItsByIdName) {
  ::setenv("ZEV_COM3", (root / "dev" / "ttyUSB3").c_str(), 1);
  struct Case {
    std::string name;
    std::string stable;
  };
  const Case kCases[] = {
      {(root / "dev" / "ttyUSB3").string(), byId.string()},
      {"3", byId.string()},  // the console's port 3, on the adapter
      {byId.string(), byId.string()},
      {(root / "dev" / "ttyUSB4").string(), (root / "dev" / "ttyUSB4").string()},
      {(root / "dev" / "ttyS0").string(), (root / "dev" / "ttyS0").string()},
      {(root / "dev" / "ttyUSB9").string(), (root / "dev" / "ttyUSB9").string()},
      {"tcp:bench4:3001", "tcp:bench4:3001"},
      {"12", "12"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(opener.StableName(c.name), c.stable);
  }
  // Another machine's by-id names are not this one's.
  ::setenv("ZEV_PORTS_ROOT", (root / "dev").c_str(), 1);
  EXPECT_EQ(opener.StableName((root / "dev" / "ttyUSB3").string()),
            (root / "dev" / "ttyUSB3").string());
}

}  // namespace
}  // namespace zev
