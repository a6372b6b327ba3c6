/*
 * Parses a port name and builds the link of its kind: a serial device, or a network connection
 * that is raw or negotiated. The label is settled first, so that a name of no kind can still be
 * reported by it.
 */
#include "platform/open_port.h"

#include "platform/error_number.h"
#include "platform/network_port.h"
#include "platform/port_name.h"
#include "platform/port_paths.h"
#include "platform/posix_serial_port.h"

namespace zev {

std::unique_ptr<PolledLink> OpenPort(const std::string& name, PortLabels labels, const Clock& clock,
                                     Waiter& waiter, SerialWatch* watch, Micros networkLimit) {
  // With kConsole "2" becomes "COM2"; a device path, or "2" under kAsGiven, stays as it is.
  const std::string label =
      labels == PortLabels::kConsole && IsPortNumber(name) ? "COM" + name : name;
  const PortName port = ParsePortName(name);
  switch (port.kind) {
    case PortName::Kind::kDevice:
      return std::make_unique<PosixSerialPort>(port.device, label, clock, waiter, watch);
    case PortName::Kind::kTcp:
    case PortName::Kind::kRfc2217: {
      const NetworkProtocol protocol =
          port.kind == PortName::Kind::kTcp ? NetworkProtocol::kRaw : NetworkProtocol::kComPort;
      return std::make_unique<NetworkPort>(protocol, port.host, port.service,
                                           label + " (" + PortDevice(name) + ")", clock, waiter,
                                           watch, networkLimit);
    }
    // Leaves the switch for the throw below.
    case PortName::Kind::kNone:
      break;
  }
  throw RuntimeFailure(ErrorNumber::kDeviceUnavailable, label);
}

std::string PortOpener::StableName(const std::string& name) {
  // Without a by-id path the given name comes back.
  return PathsOfPort(name).byId.value_or(name);
}

}  // namespace zev
