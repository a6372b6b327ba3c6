#include "platform/named_port.h"

namespace zev {

std::string PortDevice(const std::string& name) {
  const std::string console = SerialDevicePath(name);
  return console.empty() ? name : console;
}

std::unique_ptr<SerialLink> OpenPortByName(const std::string& name, const Clock& clock,
                                           Waiter& waiter, SerialWatch* watch) {
  return std::make_unique<PosixSerialPort>(PortDevice(name), name, clock, waiter, watch);
}

}  // namespace zev
