/*
 * Finds the device behind a port name and its link in the by-id directory. The result starts as
 * PortDevice's text, and each early return keeps what is known so far, so a network name, a
 * malformed one or a missing device gives no error.
 */
#include "platform/port_paths.h"

#include <filesystem>
#include <system_error>

#include "platform/error_number.h"
#include "platform/port_name.h"
#include "platform/serial_ports.h"

namespace zev {

namespace fs = std::filesystem;

std::string ByIdDirectory() { return (PortsRoot() / "dev" / "serial" / "by-id").string(); }

PortPaths PathsOfPort(const std::string& name, const std::string& byIdDirectory) {
  PortPaths paths{PortDevice(name), std::nullopt};
  std::string given;
  try {
    const PortName port = ParsePortName(name);
    if (port.kind != PortName::Kind::kDevice) return paths;
    given = port.device;
  } catch (const RuntimeFailure&) {
    return paths;
  }
  std::error_code error;
  const fs::path device = fs::canonical(given, error);
  if (error) return paths;
  paths.device = device.string();
  const fs::path directory(byIdDirectory);
  // A name already in that directory is kept as given, without a search for another link to the
  // same device.
  if (fs::path(given).parent_path() == directory) {
    paths.byId = given;
    return paths;
  }
  // A handful of adapters at most; entries that lead nowhere are skipped.
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    // Kept apart from the loop's own error, so a dangling link does not end the search.
    std::error_code ignored;
    if (fs::canonical(entry->path(), ignored) == device && !ignored) {
      paths.byId = entry->path().string();
      return paths;
    }
  }
  return paths;
}

}  // namespace zev
