// What a port may be named wherever one is named (the console's ZEV_COM<n>,
// a batch tool's --port): a serial device path, tcp:HOST:PORT for raw bytes
// over TCP with the line set up by the server, or rfc2217:HOST:PORT for a
// serial port served over telnet with the COM-PORT-OPTION. An IPv6 host is
// written in brackets: rfc2217:[::1]:3001.
#pragma once

#include <string>

namespace zev {

struct PortName {
  enum class Kind { kDevice, kTcp, kRfc2217 };
  Kind kind = Kind::kDevice;
  std::string device;   // kDevice: the path
  std::string host;     // the others: the host, without brackets,
  std::string service;  // and the TCP port, 1 to 65535
  bool operator==(const PortName&) const = default;
};

// Raises RuntimeFailure 68 when a network name lacks its host or port.
PortName ParsePortName(const std::string& name);

// The port the console's argument n ("1" to "4") names: the value of
// $ZEV_COM<n> when it is set, else /dev/ttyS<n-1>; empty for any other
// argument, which names no port.
std::string ConsolePortName(const std::string& portArgument);

}  // namespace zev
