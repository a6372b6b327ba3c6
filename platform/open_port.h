// Opening the board's port by its name, whatever its kind: the one opener of
// both front ends (the console's port argument, a batch tool's --port).
#pragma once

#include <memory>
#include <string>

#include "platform/line_limits.h"
#include "platform/polled_link.h"
#include "platform/serial_link.h"
#include "platform/time.h"
#include "platform/waiter.h"

namespace zev {

// How a front end names a port in its reports: the console by "COM" and
// the port's number, as its operators know them; a command line as given.
enum class PortLabels { kConsole, kAsGiven };

// `name` as ParsePortName reads it; a network port is connected and set up
// within `networkLimit`. Raises RuntimeFailure as the port's kind does (24,
// 68, 70), 68 for a name that names no port.
std::unique_ptr<PolledLink> OpenPort(const std::string& name, PortLabels labels, const Clock& clock,
                                     Waiter& waiter, SerialWatch* watch,
                                     Micros networkLimit = kOpenReadyLimit);

class PortOpener : public SerialOpener {
 public:
  PortOpener(const Clock& clock, Waiter& waiter, SerialWatch* watch, PortLabels labels,
             Micros networkLimit = kOpenReadyLimit)
      : clock_(clock),
        waiter_(waiter),
        watch_(watch),
        labels_(labels),
        networkLimit_(networkLimit) {}
  std::unique_ptr<SerialLink> Open(const std::string& name) override {
    return OpenPort(name, labels_, clock_, waiter_, watch_, networkLimit_);
  }
  // The port's /dev/serial/by-id name where it has one.
  std::string StableName(const std::string& name) override;

 private:
  const Clock& clock_;
  Waiter& waiter_;
  SerialWatch* watch_;
  PortLabels labels_;
  Micros networkLimit_;
};

}  // namespace zev
