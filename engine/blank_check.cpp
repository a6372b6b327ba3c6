/*
 * Asks the board for a blank check and turns its replies into a result. The command and the socket
 * go out first, each echoed; an EPROM then answers with its type and a verdict, the MACH with a
 * verdict alone. Fail leaves the lambda at once, and Run makes the outcome a Result.
 */
#include "engine/blank_check.h"

#include "engine/exchange.h"
#include "link/protocol.h"

namespace zev::engine {

namespace {

char DeviceCommand(Device target) {
  switch (target) {
    case Device::kEpr1:
      return protocol::kDeviceEpr1;
    case Device::kEpr2:
      return protocol::kDeviceEpr2;
    case Device::kMach:
      break;
  }
  return protocol::kDeviceMach;
}

}  // namespace

Result<BlankDevice> CheckBlank(Session& session, Device target, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<BlankDevice>([&]() -> Result<BlankDevice> {
    x.EchoedCommand(protocol::kBlankCheck);
    x.EchoedCommand(DeviceCommand(target));
    BlankDevice device;
    if (target != Device::kMach) {
      const char type = x.AwaitReplyOrEnd(Step::kReply);
      if (type == protocol::kWrongSwitch) Fail({.kind = FailureKind::kWrongSwitch});
      // An unknown type character still leaves the board's verdict to come.
      device.type = FindEpromType(type);
      x.Notify({.kind = EventKind::kEpromType, .type = device.type});
    }
    const char verdict = x.AwaitReplyOrEnd(Step::kReply);
    if (verdict == protocol::kYes) return device;
    // Only the MACH can report its switch here; an EPROM does so in place of its type, and at this
    // point the same character is a dialogue problem.
    if (verdict == protocol::kWrongSwitch && target == Device::kMach) {
      Fail({.kind = FailureKind::kWrongSwitch});
    }
    if (verdict != protocol::kNo) {
      Fail({.kind = FailureKind::kDialogueProblem, .step = Step::kReply, .received = {verdict}});
    }
    Failure notBlank{.kind = FailureKind::kNotBlank, .step = Step::kReply};
    if (target != Device::kMach) {
      // Sent before the address is read, so the front end knows the verdict even if that read
      // fails.
      x.Notify({.kind = EventKind::kNotBlankReported});
      notBlank.address = x.ReadExact(protocol::kAddressLength, Step::kData);
    }
    Fail(notBlank);
  });
}

}  // namespace zev::engine
