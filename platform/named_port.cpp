/*
 * Swaps a console port's number for its device and opens that, passing the name as given alongside
 * it.
 */
#include "platform/named_port.h"

#include "platform/open_port.h"
#include "platform/port_name.h"

namespace zev {

std::string PortDevice(const std::string& name) {
  const std::string console = ConsolePortName(name);
  // An empty result means no console port, so the name passes through unchanged.
  return console.empty() ? name : console;
}

std::unique_ptr<SerialLink> OpenPortByName(const std::string& name, const Clock& clock,
                                           Waiter& waiter, SerialWatch* watch,
                                           Micros networkLimit) {
  return OpenNamedPort(PortDevice(name), name, clock, waiter, watch, networkLimit);
}

}  // namespace zev
