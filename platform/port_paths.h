// Where a port name leads, for the records of a run: the device opened,
// and the stable name udev gives a USB-serial adapter under
// /dev/serial/by-id, which survives a replug onto another ttyUSB number.
#pragma once

#include <optional>
#include <string>

namespace zev {

struct PortPaths {
  std::string device;               // links followed; a network name as it is
  std::optional<std::string> byId;  // the link of `byIdDirectory` to the device
};

// The machine's /dev/serial/by-id, under PortsRoot().
std::string ByIdDirectory();

// `name` as a command line gives it ("2", a path, tcp:HOST:PORT).
PortPaths PathsOfPort(const std::string& name, const std::string& byIdDirectory = ByIdDirectory());

}  // namespace zev
