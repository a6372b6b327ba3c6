// The machine's serial ports as sysfs, /dev and /proc describe them: each tty
// with a device behind it and each /dev/serial/by-id name, the driver, the
// USB adapter's identity, the latency timer, who may open the node and which
// processes hold it open. Everything is read under a root directory ("/" on
// the machine itself, a scratch tree in tests); no port is opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zev {

// The USB device a port belongs to, as its sysfs attributes give it.
struct UsbAdapter {
  std::string vendor;         // idVendor: 4 hexadecimal digits
  std::string product;        // idProduct
  std::string serial{};       // empty when the device has none
  std::string maker{};        // the manufacturer string
  std::string description{};  // the product string
};

// A process with the port open.
struct PortHolder {
  int pid = 0;
  std::string name{};  // its command name, as /proc/PID/comm gives it
};

// Who may open a device node, as far as this process can tell.
struct NodeAccess {
  bool exists = false;
  bool mayOpen = false;         // read and write for this process (modes, ACLs, root alike)
  std::string group{};          // the node's group, by name (its number without one)
  bool groupMayOpen = false;    // the group has read and write
  bool inGroupNow = false;      // this process has that group
  bool inGroupAtLogin = false;  // the user's account has it: a new login would
};

struct SerialPortInfo {
  std::string device;             // "/dev/ttyUSB0", as the machine names it
  std::filesystem::path node;     // the same under the root, the path to open
  std::vector<std::string> byId;  // "/dev/serial/by-id/...", sorted
  std::string driver{};           // ftdi_sio, cdc_acm, serial8250; empty when none is bound
  std::optional<UsbAdapter> usb{};
  std::optional<int> latencyTimerMs{};  // where the driver has one (ftdi_sio)
  NodeAccess access{};
  std::vector<PortHolder> holders{};
};

struct SerialPortScan {
  std::vector<SerialPortInfo> ports;  // in the order of their names, numbers as numbers
  // Processes whose open files this user may not look at: whatever they hold
  // is not in `holders`.
  std::vector<PortHolder> unseen;
};

// The root the machine's ports are read under: "/", or $ZEV_PORTS_ROOT for a
// scratch machine in tests.
std::filesystem::path PortsRoot();

// Never raises for what it finds (or does not find) under `root`; every
// directory and file is read to a bound, so no tree makes it grow or wait.
SerialPortScan ScanSerialPorts(const std::filesystem::path& root);

}  // namespace zev
