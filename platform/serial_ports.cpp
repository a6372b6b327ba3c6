#include "platform/serial_ports.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/unique_fd.h"

namespace zev {

namespace fs = std::filesystem;

namespace {

// Enough for any real directory of ports or processes; a larger tree is read
// that far and no further.
constexpr std::size_t kMaxEntries = 1 << 16;
// sysfs attributes are at most a page.
constexpr std::size_t kMaxAttribute = 4096;
// The longest group and user records looked up.
constexpr std::size_t kMaxRecord = 1 << 20;

// A short text file's contents without the line end; nothing for anything but
// a regular file (a FIFO would block), nor beyond the bound.
std::optional<std::string> ReadAttribute(const fs::path& file) {
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  std::string text(kMaxAttribute, '\0');
  ssize_t got = 0;
  do {
    got = ::read(fd.Get(), text.data(), text.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::optional<int> Number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// The names in a directory, or nothing when it cannot be read.
std::optional<std::vector<std::string>> Entries(const fs::path& dir, std::error_code& error) {
  std::vector<std::string> names;
  fs::directory_iterator it(dir, error);
  if (error) return std::nullopt;
  for (; !error && it != fs::directory_iterator() && names.size() < kMaxEntries;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::error_code error;
  return Entries(dir, error).value_or(std::vector<std::string>{});
}

bool Within(const fs::path& path, const fs::path& dir) {
  const auto [stop, _] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
  return stop == dir.end();
}

// "ttyS2" before "ttyS10".
bool NaturalOrder(const std::string& a, const std::string& b) {
  const auto split = [](const std::string& name) {
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    return std::pair(name.substr(0, digits), name.substr(digits));
  };
  const auto [prefixA, numberA] = split(a);
  const auto [prefixB, numberB] = split(b);
  if (prefixA != prefixB) return prefixA < prefixB;
  if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
  return numberA < numberB;
}

// The nearest USB device above the port: the adapter, not a hub further up.
std::optional<UsbAdapter> UsbAdapterAbove(const fs::path& device, const fs::path& sys) {
  for (fs::path dir = device; Within(dir, sys) && dir != sys; dir = dir.parent_path()) {
    const std::optional<std::string> vendor = ReadAttribute(dir / "idVendor");
    const std::optional<std::string> product = ReadAttribute(dir / "idProduct");
    if (vendor && product) {
      return UsbAdapter{*vendor, *product, ReadAttribute(dir / "serial").value_or(""),
                        ReadAttribute(dir / "manufacturer").value_or(""),
                        ReadAttribute(dir / "product").value_or("")};
    }
    if (dir == dir.parent_path()) break;
  }
  return std::nullopt;
}

// The driver of the device behind a tty. Recent kernels put a port and a
// controller of the serial core (bus serial-base) between a UART's tty and
// its device: the driver that names the hardware is the one above them.
std::string DriverOf(const fs::path& device, const fs::path& sys) {
  std::error_code error;
  for (fs::path dir = device; Within(dir, sys) && dir != sys; dir = dir.parent_path()) {
    if (fs::read_symlink(dir / "subsystem", error).filename() == "serial-base") continue;
    const fs::path driver = fs::read_symlink(dir / "driver", error);
    return error ? std::string() : driver.filename().string();
  }
  return {};
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(1024);
  for (;;) {
    group record{};
    group* found = nullptr;
    const int error = ::getgrgid_r(gid, &record, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kMaxRecord) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == 0 && found != nullptr) return record.gr_name;
    return std::to_string(gid);
  }
}

bool ProcessHasGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether the group database gives the user the group: true at the next login.
bool AccountHasGroup(gid_t gid) {
  std::vector<char> buffer(1024);
  passwd record{};
  passwd* found = nullptr;
  for (;;) {
    const int error = ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kMaxRecord) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr) return false;
    break;
  }
  if (record.pw_gid == gid) return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgrouplist(record.pw_name, record.pw_gid, groups.data(), &count) < 0) {
    // Too few places: count now says how many it needs.
    groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(record.pw_name, record.pw_gid, groups.data(), &count) < 0) return false;
  }
  groups.resize(static_cast<std::size_t>(count));
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

NodeAccess AccessOf(const fs::path& node) {
  NodeAccess access;
  struct stat status {};
  if (::stat(node.c_str(), &status) != 0) return access;
  access.exists = true;
  access.mayOpen = ::faccessat(AT_FDCWD, node.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
  access.group = GroupName(status.st_gid);
  access.groupMayOpen = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  access.inGroupNow = ProcessHasGroup(status.st_gid);
  access.inGroupAtLogin = AccountHasGroup(status.st_gid);
  return access;
}

// The file behind a path, as an open descriptor of it shows it: a device by
// its number (whichever node opened it), anything else by its inode.
struct FileIdentity {
  bool device = false;
  dev_t id = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  if (S_ISCHR(status.st_mode)) return FileIdentity{true, status.st_rdev, 0};
  return FileIdentity{false, status.st_dev, status.st_ino};
}

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every process's open files against the ports' nodes.
void FindHolders(const fs::path& proc, SerialPortScan& scan) {
  std::vector<std::optional<FileIdentity>> nodes;
  for (const SerialPortInfo& port : scan.ports) nodes.push_back(IdentityOf(port.node));
  for (const std::string& entry : Entries(proc)) {
    if (!AllDigits(entry) || entry.size() > 9) continue;
    const PortHolder process{std::stoi(entry),
                             ReadAttribute(proc / entry / "comm").value_or(entry)};
    std::error_code error;
    const auto fds = Entries(proc / entry / "fd", error);
    if (!fds) {
      // A process that has just ended is no holder; one of another user is unseen.
      if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        scan.unseen.push_back(process);
      }
      continue;
    }
    for (const std::string& fd : *fds) {
      const std::optional<FileIdentity> open = IdentityOf(proc / entry / "fd" / fd);
      if (!open) continue;
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::vector<PortHolder>& holders = scan.ports[i].holders;
        const bool known = !holders.empty() && holders.back().pid == process.pid;
        if (nodes[i] == open && !known) holders.push_back(process);
      }
    }
  }
}

// /dev/serial/by-id's links, each to the port whose node it points to; a
// link to a node of no tty in sysfs is a port of its own.
void AddByIdNames(const fs::path& root, SerialPortScan& scan) {
  const fs::path dir = root / "dev" / "serial" / "by-id";
  std::vector<std::string> names = Entries(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::error_code error;
    const fs::path target = fs::read_symlink(dir / name, error);
    if (error) continue;
    const fs::path node =
        (target.is_absolute() ? root / target.relative_path() : dir / target).lexically_normal();
    const fs::path inDev = node.lexically_relative(root / "dev");
    if (inDev.empty() || *inDev.begin() == "..") continue;  // outside /dev: no port
    const auto port = std::find_if(scan.ports.begin(), scan.ports.end(),
                                   [&](const SerialPortInfo& p) { return p.node == node; });
    const std::string link = "/dev/serial/by-id/" + name;
    if (port != scan.ports.end()) {
      port->byId.push_back(link);
    } else {
      scan.ports.push_back({.device = "/dev/" + inDev.string(), .node = node, .byId = {link}});
    }
  }
}

}  // namespace

std::filesystem::path PortsRoot() {
  const char* root = std::getenv("ZEV_PORTS_ROOT");
  return root != nullptr && *root != '\0' ? root : "/";
}

SerialPortScan ScanSerialPorts(const fs::path& rootGiven) {
  fs::path root = rootGiven.lexically_normal();
  if (!root.has_filename() && root.has_relative_path()) root = root.parent_path();
  SerialPortScan scan;
  std::error_code error;
  const fs::path sys = fs::weakly_canonical(root / "sys", error);
  const fs::path classTty = root / "sys" / "class" / "tty";
  for (const std::string& name : Entries(classTty)) {
    // Virtual terminals and pseudo-terminals have no device behind them.
    const fs::path device = fs::canonical(classTty / name / "device", error);
    if (error) continue;
    // A UART slot of the 8250 driver that found no UART (type 0, unknown).
    if (ReadAttribute(classTty / name / "type") == "0") continue;
    SerialPortInfo port{.device = "/dev/" + name, .node = root / "dev" / name, .byId = {}};
    port.driver = DriverOf(device, sys);
    port.usb = UsbAdapterAbove(device, sys);
    port.latencyTimerMs = Number(ReadAttribute(device / "latency_timer"));
    scan.ports.push_back(std::move(port));
  }
  AddByIdNames(root, scan);
  std::sort(scan.ports.begin(), scan.ports.end(),
            [](const SerialPortInfo& a, const SerialPortInfo& b) {
              return NaturalOrder(a.device, b.device);
            });
  for (SerialPortInfo& port : scan.ports) port.access = AccessOf(port.node);
  FindHolders(root / "proc", scan);
  return scan;
}

}  // namespace zev
