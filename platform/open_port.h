// Opening the board's port by its name, whatever its kind: the one way any
// front end opens one (the console through its port argument, a batch tool
// through the name it is given).
#pragma once

#include <memory>
#include <string>

#include "platform/line_limits.h"
#include "platform/polled_link.h"
#include "platform/time.h"
#include "platform/waiter.h"

namespace zev {

// `name` as ParsePortName reads it; `label` is the port as the operator
// knows it ("COM2"), for reports; a network port is connected and set up
// within `networkLimit`. Raises RuntimeFailure as the port's kind does (24,
// 68, 70).
std::unique_ptr<PolledLink> OpenNamedPort(const std::string& name, const std::string& label,
                                          const Clock& clock, Waiter& waiter, SerialWatch* watch,
                                          Micros networkLimit = kOpenReadyLimit);

// The console's ports: argument n is the port ConsolePortName gives; any
// other argument names no port (error 68).
class PosixSerialOpener : public SerialOpener {
 public:
  PosixSerialOpener(const Clock& clock, Waiter& waiter, SerialWatch* watch)
      : clock_(clock), waiter_(waiter), watch_(watch) {}
  std::unique_ptr<SerialLink> Open(const std::string& portArgument) override;

 private:
  const Clock& clock_;
  Waiter& waiter_;
  SerialWatch* watch_;
};

}  // namespace zev
