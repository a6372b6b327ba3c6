#include "platform/open_port.h"

#include "platform/error_number.h"
#include "platform/network_port.h"
#include "platform/port_name.h"
#include "platform/posix_serial_port.h"

namespace zev {

std::unique_ptr<PolledLink> OpenNamedPort(const std::string& name, const std::string& label,
                                          const Clock& clock, Waiter& waiter, SerialWatch* watch,
                                          Micros networkLimit) {
  const PortName port = ParsePortName(name);
  switch (port.kind) {
    case PortName::Kind::kDevice:
      return std::make_unique<PosixSerialPort>(port.device, label, clock, waiter, watch);
    case PortName::Kind::kTcp:
    case PortName::Kind::kRfc2217: {
      const NetworkProtocol protocol =
          port.kind == PortName::Kind::kTcp ? NetworkProtocol::kRaw : NetworkProtocol::kComPort;
      return std::make_unique<NetworkPort>(protocol, port.host, port.service,
                                           label + " (" + name + ")", clock, waiter, watch,
                                           networkLimit);
    }
  }
  throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label);
}

std::unique_ptr<SerialLink> PosixSerialOpener::Open(const std::string& portArgument) {
  const std::string name = ConsolePortName(portArgument);
  if (name.empty()) throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, "COM" + portArgument);
  return OpenNamedPort(name, "COM" + portArgument, clock_, waiter_, watch_);
}

}  // namespace zev
