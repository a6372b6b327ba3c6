// What a port may be named wherever one is named (the console's argument, a
// batch tool's --port, $ZEV_COM<n>): "1" to "4", the console's ports; a
// serial device path; tcp:HOST:PORT for raw bytes over TCP with the line set
// up by the server; or rfc2217:HOST:PORT for a serial port served over
// telnet with the COM-PORT-OPTION. An IPv6 host is written in brackets:
// rfc2217:[::1]:3001. This file is the one place that reads a port's name.
#pragma once

#include <string>

namespace zev {

struct PortName {
  // kNone: a number other than 1 to 4, which names no port.
  enum class Kind { kDevice, kTcp, kRfc2217, kNone };
  Kind kind = Kind::kDevice;
  std::string device;   // kDevice: the path
  std::string host;     // the others: the host, without brackets,
  std::string service;  // and the TCP port, 1 to 65535
  bool operator==(const PortName&) const = default;
};

// The port `name` stands for, ready to open: the console's port n is the
// port $ZEV_COM<n> names when it is set, else /dev/ttyS<n-1>. Raises
// RuntimeFailure 68 for a network name without its host or port.
PortName ParsePortName(const std::string& name);

// The text of the port `name` stands for ($ZEV_COM<n>'s value, /dev/ttyS<n-1>,
// or the name itself), for reports; never raises.
std::string PortDevice(const std::string& name);

// Whether `name` is written as a port number (digits alone), one of the
// console's or none.
bool IsPortNumber(const std::string& name);

// Why `name` cannot name a port, or empty. A number's variable is not read:
// what it names is for the opening to refuse.
std::string PortNameProblem(const std::string& name);

}  // namespace zev
