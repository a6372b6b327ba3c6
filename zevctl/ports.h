// zevctl ports: the machine's serial ports, whether this user may open each
// and if not why, and with --probe who answers on each port and on each one
// given with -p: a board (its identity, through the engine), or none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/board_model.h"
#include "platform/serial_ports.h"
#include "platform/time.h"

namespace zev::ctl {

// Each of the board's replies is waited for this long, unless -t says otherwise.
constexpr Micros kProbeTimeout = 1 * kMicrosPerSecond;

struct PortsRequest {
  std::vector<std::string> ports{};  // -p: listed, and probed, besides the machine's
  bool probe = false;
  bool json = false;
  Micros timeout = kProbeTimeout;
};

// What a probe found on one port.
struct Probe {
  enum class Found { kBoard, kNoBoard, kPortError, kStopped };
  Found found = Found::kNoBoard;
  std::string identity{};  // as the board sent it
  BoardModel model = BoardModel::k130;
  bool switchesRight = false;
  std::string detail{};  // why not a board: the reply missed or wrong, the port's failure
};

// One port of the listing: one of the machine's, one given with -p, or both.
struct PortEntry {
  std::optional<SerialPortInfo> machine{};
  std::vector<std::string> given{};  // as -p named it
  std::optional<Probe> probe{};

  // What a probe opens.
  std::string Opened() const { return machine ? machine->node.string() : given.front(); }
};

// The machine's ports, then those -p gives that are none of them (a device
// path or a by-id link to one of them joins it).
std::vector<PortEntry> ListPorts(const SerialPortScan& scan, const std::vector<std::string>& given);

// Whether the user may open the port now, and if not why: "may be opened",
// "may not be opened: it needs the group dialout (...)", "held by ...".
std::string AccessText(const SerialPortInfo& port);
// The human lines of one entry, each ending in a line end.
std::string EntryText(const PortEntry& entry);
// One JSON object on one line.
std::string EntryJson(const PortEntry& entry);
// The processes that take ports (ModemManager, brltty) whose open files this
// user cannot see; empty when there are none.
std::string UnseenNote(const SerialPortScan& scan);

// The listing on standard output; 0, or the exit status of the signal that
// stopped it.
int RunPorts(const PortsRequest& request);

}  // namespace zev::ctl
