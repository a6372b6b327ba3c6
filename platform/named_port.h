// Opening the board's port by the name a command line gives it: "1" to "4"
// are the console's ports, any other name a port as OpenNamedPort reads it
// (a device path, tcp:HOST:PORT, rfc2217:HOST:PORT).
#pragma once

#include <memory>
#include <string>

#include "platform/line_limits.h"
#include "platform/polled_link.h"
#include "platform/serial_link.h"
#include "platform/time.h"
#include "platform/waiter.h"

namespace zev {

// Raises RuntimeFailure as opening the port does (24, 68, 70); a network
// port is connected and set up within `networkLimit`.
std::unique_ptr<SerialLink> OpenPortByName(const std::string& name, const Clock& clock,
                                           Waiter& waiter, SerialWatch* watch,
                                           Micros networkLimit = kOpenReadyLimit);

// The port a name stands for: the console's port n ($ZEV_COM<n>, else
// /dev/ttyS<n-1>) or the name itself.
std::string PortDevice(const std::string& name);

class NamedPortOpener : public SerialOpener {
 public:
  NamedPortOpener(const Clock& clock, Waiter& waiter, SerialWatch* watch,
                  Micros networkLimit = kOpenReadyLimit)
      : clock_(clock), waiter_(waiter), watch_(watch), networkLimit_(networkLimit) {}
  std::unique_ptr<SerialLink> Open(const std::string& name) override {
    return OpenPortByName(name, clock_, waiter_, watch_, networkLimit_);
  }

 private:
  const Clock& clock_;
  Waiter& waiter_;
  SerialWatch* watch_;
  Micros networkLimit_;
};

}  // namespace zev
