#include "platform/port_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace zev
