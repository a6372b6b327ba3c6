/*
 * Lists the machine's serial ports together with those named by -p, tries each for a board if
 * asked, and prints them as text or JSON lines. RunPorts drives it: ListPorts merges the scan with
 * the given names, ProbeAll fills in the probes from a limited number of threads, and EntryText or
 * EntryJson writes each entry. The threads write into the entries in place, so they must be joined
 * before anything is printed. A RuntimeFailure on one port becomes that entry's finding and leaves
 * the other entries alone.
 */
#include "zevctl/ports.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "engine/identify.h"
#include "engine/session.h"
#include "platform/open_port.h"
#include "platform/poll_waiter.h"
#include "platform/port_name.h"
#include "platform/posix_clock.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Ports probed at once: each waits on its own, and a machine with many ports
// does not get a thread for each.
constexpr std::size_t kProbesAtOnce = 16;

// The processes known to take serial ports from their users.
constexpr std::string_view kPortTakers[] = {"ModemManager", "brltty"};

// What the board said, for a terminal: control bytes and non-ASCII as '?'.
std::string Printable(std::string_view text) {
  // One character comes out for each byte, so a two-byte UTF-8 letter shows as two question marks.
  std::string shown;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    shown += code >= 0x20 && code < 0x7F ? c : '?';
  }
  return shown;
}

// The file a local port name stands for, to find it among the machine's.
std::optional<fs::path> LocalFile(const std::string& name) {
  try {
    const PortName port = ParsePortName(name);
    if (port.kind != PortName::Kind::kDevice) return std::nullopt;
    // The canonical path follows links, so a by-id link and the device it leads to give the same
    // file. A path that does not exist yields nothing rather than an exception.
    std::error_code error;
    fs::path file = fs::canonical(port.device, error);
    if (error) return std::nullopt;
    return file;
  } catch (const RuntimeFailure&) {
    return std::nullopt;  // a network name without its host or port: the probe says so
  }
}

std::string HoldersText(const std::vector<PortHolder>& holders) {
  std::string text;
  for (const PortHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    text += Printable(holder.name) + " (pid " + std::to_string(holder.pid) + ")";
  }
  return text;
}

std::string ModelName(BoardModel model) { return model == BoardModel::k131 ? "131" : "130"; }

std::string ProbeText(const Probe& probe) {
  switch (probe.found) {
    case Probe::Found::kBoard:
      return "board " + Printable(probe.identity) + ": model " + ModelName(probe.model) +
             (probe.switchesRight ? ", switches right" : ", switches in a wrong position");
    case Probe::Found::kNoBoard:
      return "no board: " + probe.detail;
    case Probe::Found::kPortError:
      return "cannot be used: " + probe.detail;
    case Probe::Found::kStopped:
      break;
  }
  return "probe stopped by a signal";
}

std::string_view FoundName(Probe::Found found) {
  switch (found) {
    case Probe::Found::kBoard:
      return "board";
    case Probe::Found::kNoBoard:
      return "no_board";
    case Probe::Found::kPortError:
      return "port_error";
    case Probe::Found::kStopped:
      break;
  }
  return "stopped";
}

// The engine's front end of a probe: what the board said of itself.
class ProbeWatch : public engine::FrontEnd {
 public:
  bool StopRequested() override { return false; }  // a signal ends a wait through the waiter
  void OnEvent(const engine::Event& event) override {
    if (event.kind != engine::EventKind::kIdentified) return;
    identity = std::string(event.bytes);
    model = event.model;
  }

  std::string identity;
  BoardModel model = BoardModel::k130;
};

// The board's identity through the engine, on a port of its own.
Probe ProbePort(const std::string& name, Micros timeout, const StopSignals& signals,
                const Clock& clock) {
  Probe probe;
  // Both kinds of exception caught below end as a finding: this runs in a thread of ProbeAll,
  // where one that got out would end the program.
  try {
    PollWaiter waiter(clock, signals);
    PortOpener opener(clock, waiter, &waiter, PortLabels::kAsGiven);
    engine::Session session(opener, waiter, clock, timeout);
    try {
      session.Link().Open(name);
    } catch (const RuntimeFailure& failure) {
      probe.found = Probe::Found::kPortError;
      probe.detail = FromPort(failure).detail;
      return probe;
    }
    ProbeWatch watch;
    const engine::Result<engine::Identity> identity = engine::Identify(session, watch);
    // Taken before the result is judged: EntryJson shows what was said even where no board was
    // found.
    probe.identity = watch.identity;
    probe.model = watch.model;
    const auto failure = identity.Ok() ? std::nullopt : std::optional(identity.Error().kind);
    // A wrong switch counts as a board found and differs from success in switchesRight alone.
    // Other failures mean no board, save a line error, which is put down to the port.
    if (!failure || *failure == engine::FailureKind::kWrongSwitch) {
      probe.found = Probe::Found::kBoard;
      probe.switchesRight = !failure;
    } else {
      const Refusal refusal = FromEngine(identity.Error(), timeout);
      probe.found = *failure == engine::FailureKind::kLineError ? Probe::Found::kPortError
                                                                : Probe::Found::kNoBoard;
      probe.detail = FailureText(refusal.what, refusal.detail);
    }
  } catch (const ProgramExit&) {
    probe.found = Probe::Found::kStopped;
  } catch (const RuntimeFailure& failure) {
    probe.found = Probe::Found::kPortError;
    probe.detail = FromPort(failure).detail;
  }
  return probe;
}

// Every entry's probe; the signal that stopped them, or 0.
int ProbeAll(std::vector<PortEntry>& entries, Micros timeout) {
  PosixClock clock;
  StopSignals signals;
  // Each thread draws its next index here, so no two get the same entry and the entries need no
  // lock, as long as the vector keeps its size. Declared before the threads, like the clock and
  // the signals, so that it outlives them.
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> probes;
  // With 40 entries, 16 threads share them, each taking another as it finishes; with 3 entries
  // there are 3 threads, with none no thread.
  for (std::size_t i = 0; i < std::min(kProbesAtOnce, entries.size()); ++i) {
    probes.emplace_back([&] {
      for (std::size_t at = next++; at < entries.size(); at = next++) {
        entries[at].probe = ProbePort(entries[at].Opened(), timeout, signals, clock);
      }
    });
  }
  // Destroying a jthread also asks it to stop, but the loop takes no stop token and runs until the
  // entries are used up. After that the caller may read the probes.
  probes.clear();  // joins
  return signals.Received();
}

void WriteError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::vector<PortEntry> ListPorts(const SerialPortScan& scan,
                                 const std::vector<std::string>& given) {
  std::vector<PortEntry> entries;
  // files[i] is the resolved file of entries[i], or nothing where it has none; the two must grow
  // together.
  std::vector<std::optional<fs::path>> files;
  for (const SerialPortInfo& port : scan.ports) {
    entries.push_back({.machine = port});
    std::error_code error;
    const fs::path file = fs::canonical(port.node, error);
    files.push_back(error ? std::nullopt : std::optional(file));
  }
  for (const std::string& name : given) {
    const std::optional<fs::path> file = LocalFile(name);
    std::size_t at = 0;
    // A name that leads to a file joins the entry with that file. One without, such as a network
    // name or an absent device, matches only an earlier given name spelled the same. front() has
    // an element there, as an entry outside the machine's gets its first name as soon as it is
    // made.
    while (
        at < entries.size() &&
        !(file ? files[at] == file : !entries[at].machine && entries[at].given.front() == name)) {
      ++at;
    }
    if (at == entries.size()) {
      entries.push_back({});
      files.push_back(file);
    }
    // The same name given twice is kept twice here, but its port is listed and probed once.
    entries[at].given.push_back(name);
  }
  return entries;
}

std::string AccessText(const SerialPortInfo& port) {
  const NodeAccess& access = port.access;
  if (!access.exists) return "no device node " + port.device;
  const std::string held =
      port.holders.empty() ? std::string() : "held by " + HoldersText(port.holders);
  if (access.mayOpen) return held.empty() ? "may be opened" : "busy: " + held;
  std::string text;
  // The group is the answer when it may open the node and this process is not in it. If the user
  // already has it, a new login is enough; if not, the user must be added first. Other cases get
  // the general answer.
  if (access.groupMayOpen && !access.inGroupNow && access.inGroupAtLogin) {
    text = "may not be opened before the next login: the group " + access.group +
           " is the user's, not yet this session's";
  } else if (access.groupMayOpen && !access.inGroupNow) {
    text = "may not be opened: it needs the group " + access.group + " (sudo adduser $USER " +
           access.group + ", then log in again)";
  } else {
    text = "may not be opened: no read and write permission for this user";
  }
  // A holder is named even when the port may not be opened, as it would still be in the way once
  // the permission is there.
  return held.empty() ? text : text + "; " + held;
}

std::string EntryText(const PortEntry& entry) {
  std::string text;
  // An entry has a machine port, a given name or both, so where the first is missing, given is not
  // empty.
  if (entry.machine) {
    const SerialPortInfo& port = *entry.machine;
    text = port.device + ": " + (port.driver.empty() ? "no driver" : port.driver);
    if (port.usb) {
      const UsbAdapter& usb = *port.usb;
      text += ", USB " + Printable(usb.vendor) + ":" + Printable(usb.product);
      for (const std::string* name : {&usb.maker, &usb.description}) {
        if (!name->empty()) text += " " + Printable(*name);
      }
      if (!usb.serial.empty()) text += ", serial " + Printable(usb.serial);
    }
    if (port.latencyTimerMs) {
      text += ", latency timer " + std::to_string(*port.latencyTimerMs) + " ms";
    }
    text += "; " + AccessText(port) + "\n";
    for (const std::string& link : port.byId) text += "  by-id " + Printable(link) + "\n";
    for (const std::string& name : entry.given) text += "  given as -p " + name + "\n";
  } else {
    const std::string& name = entry.given.front();
    const std::string device = PortDevice(name);
    text = device == name ? name + ": given with -p\n" : device + ": given as -p " + name + "\n";
  }
  if (entry.probe) text += "  " + ProbeText(*entry.probe) + "\n";
  return text;
}

std::string EntryJson(const PortEntry& entry) {
  json object;
  // Null for a port known only from -p. Its keys are still written, as null or an empty list, so
  // that a reader finds the same keys in each object.
  const SerialPortInfo* port = entry.machine ? &*entry.machine : nullptr;
  object["device"] = port ? port->device : PortDevice(entry.given.front());
  object["given"] = entry.given;
  // Made an array at once, as a default json value is null and an empty list would print as null.
  json byId = json::array();
  if (port) {
    for (const std::string& link : port->byId) byId.push_back(link);
  }
  object["by_id"] = byId;
  object["driver"] = port && !port->driver.empty() ? json(port->driver) : json(nullptr);
  if (port && port->usb) {
    object["usb"] = {{"vendor", port->usb->vendor},
                     {"product", port->usb->product},
                     {"serial", port->usb->serial},
                     {"manufacturer", port->usb->maker},
                     {"description", port->usb->description}};
  } else {
    object["usb"] = nullptr;
  }
  object["latency_timer_ms"] =
      port && port->latencyTimerMs ? json(*port->latencyTimerMs) : json(nullptr);
  if (port) {
    const NodeAccess& access = port->access;
    object["node"] = access.exists;
    object["group"] = access.exists ? json(access.group) : json(nullptr);
    object["may_open"] = access.exists && access.mayOpen;
    json holders = json::array();
    for (const PortHolder& holder : port->holders) {
      holders.push_back({{"pid", holder.pid}, {"name", holder.name}});
    }
    object["holders"] = holders;
    object["access"] = AccessText(*port);
  } else {
    for (const char* key : {"node", "group", "may_open", "holders", "access"}) {
      object[key] = nullptr;
    }
  }
  if (entry.probe) {
    const Probe& probe = *entry.probe;
    const bool board = probe.found == Probe::Found::kBoard;
    // The model and the switches are null unless a board was found: the defaults of Probe, 130 and
    // wrong switches, would otherwise read as findings. The model is a number here, where
    // ProbeText writes it as text.
    object["probe"] = {
        {"found", FoundName(probe.found)},
        {"identity", probe.identity.empty() ? json(nullptr) : json(Printable(probe.identity))},
        {"model", board ? json(probe.model == BoardModel::k131 ? 131 : 130) : json(nullptr)},
        {"switches_right", board ? json(probe.switchesRight) : json(nullptr)},
        {"detail", probe.detail.empty() ? json(nullptr) : json(probe.detail)}};
  } else {
    object["probe"] = nullptr;
  }
  return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string UnseenNote(const SerialPortScan& scan) {
  std::vector<PortHolder> takers;
  for (const PortHolder& process : scan.unseen) {
    if (std::find(std::begin(kPortTakers), std::end(kPortTakers), process.name) !=
        std::end(kPortTakers)) {
      takers.push_back(process);
    }
  }
  if (takers.empty()) return {};
  // One taker gives, for example: zevctl: ModemManager (pid 640) runs, and this user cannot see
  // which ports it holds.
  return "zevctl: " + HoldersText(takers) + (takers.size() == 1 ? " runs" : " run") +
         ", and this user cannot see which ports " +
         (takers.size() == 1 ? "it holds" : "they hold") + "\n";
}

int RunPorts(const PortsRequest& request) {
  const SerialPortScan scan = ScanSerialPorts(PortsRoot());
  std::vector<PortEntry> entries = ListPorts(scan, request.ports);
  // A signal that cuts the probes short does not hold the listing back: it is printed all the
  // same, and the signal shows in the exit status.
  const int signal = request.probe ? ProbeAll(entries, request.timeout) : 0;
  std::string out;
  for (const PortEntry& entry : entries) {
    out += request.json ? EntryJson(entry) + "\n" : EntryText(entry);
  }
  // With JSON asked for, an empty listing prints nothing, so that a reader meets only objects.
  if (entries.empty() && !request.json) out = "no serial ports\n";
  WriteStandardOutput(out);
  // The note goes to standard error, which keeps it out of a listing that a program reads. It is
  // left out when the scan found no ports to hold.
  if (!scan.ports.empty()) WriteError(UnseenNote(scan));
  return signal == 0 ? 0 : SignalExitStatus(signal);
}

}  // namespace zev::ctl
