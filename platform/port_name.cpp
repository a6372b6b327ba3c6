/*
 * Turns a port's written name into its parts, or into a reason why it is refused. ParsePortName
 * first sets aside numbers that are no console port, then lets PortDevice replace 1 to 4 by a
 * variable's value or a device path, and ParseWritten splits the result by its prefix.
 * PortNameProblem runs the same ParseWritten on the name itself and turns the failure it raises
 * into text.
 */
#include "platform/port_name.h"

#include <cstdlib>
#include <string_view>

#include "platform/error_number.h"

namespace zev {

namespace {

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kRfc2217Prefix = "rfc2217:";
constexpr std::string_view kWhatAPortIs =
    "a port is 1 to 4, a device path, tcp:HOST:PORT or rfc2217:HOST:PORT";

// Five digits at most keep the value within 99999, so the sum cannot overflow; refusing a leading
// 0 rules out port 0 as well as forms like 080.
bool IsTcpPort(std::string_view text) {
  if (text.empty() || text.size() > 5 || text[0] == '0') return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 65535;
}

// HOST:PORT, HOST an IPv6 address in brackets or a name or IPv4 address
// without a colon.
PortName ParseHostAndPort(PortName::Kind kind, std::string_view rest, const std::string& name) {
  // Builds the failure for the caller to throw. The reason goes in twice, within the full message
  // and alone, as PortNameProblem's caller knows the name already.
  const auto refuse = [&](const char* why) {
    const std::string reason = std::string(why) + " (HOST:PORT, an IPv6 HOST in brackets)";
    return RuntimeFailure(ErrorNumber::kDeviceUnavailable, "port " + name + ": " + reason, reason);
  };
  std::string_view host;
  std::string_view after;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) throw refuse("an unclosed bracket");
    // For [::1]:3001 the bracket closes at index 4, so the host is the 3 characters ::1 and :3001
    // is left.
    host = rest.substr(1, close - 1);
    after = rest.substr(close + 1);
    if (!after.starts_with(':')) throw refuse("no port after the host");
    after.remove_prefix(1);
  } else {
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) throw refuse("no port after the host");
    host = rest.substr(0, colon);
    after = rest.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) throw refuse("an IPv6 host without brackets");
  }
  if (host.empty()) throw refuse("no host");
  if (!IsTcpPort(after)) throw refuse("the port is no number from 1 to 65535");
  return {kind, {}, std::string(host), std::string(after)};
}

bool IsConsolePort(std::string_view name) {
  return name.size() == 1 && name[0] >= '1' && name[0] <= '4';
}

// A name as it is written: a number is taken for a device path here.
PortName ParseWritten(const std::string& name) {
  const std::string_view text = name;
  if (text.starts_with(kTcpPrefix)) {
    return ParseHostAndPort(PortName::Kind::kTcp, text.substr(kTcpPrefix.size()), name);
  }
  if (text.starts_with(kRfc2217Prefix)) {
    return ParseHostAndPort(PortName::Kind::kRfc2217, text.substr(kRfc2217Prefix.size()), name);
  }
  return {PortName::Kind::kDevice, name, {}, {}};
}

}  // namespace

bool IsPortNumber(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

std::string PortDevice(const std::string& name) {
  if (!IsConsolePort(name)) return name;
  const std::string variable = "ZEV_COM" + name;
  // A variable set to nothing counts as unset.
  if (const char* named = std::getenv(variable.c_str()); named != nullptr && *named != '\0') {
    return named;
  }
  // Port 2 becomes /dev/ttyS1.
  return "/dev/ttyS" + std::to_string(name[0] - '1');
}

PortName ParsePortName(const std::string& name) {
  // Without this, 5 would pass through PortDevice unchanged and be taken for a device path.
  if (IsPortNumber(name) && !IsConsolePort(name)) return {PortName::Kind::kNone, {}, {}, {}};
  return ParseWritten(PortDevice(name));
}

std::string PortNameProblem(const std::string& name) {
  if (name.empty()) return std::string(kWhatAPortIs);
  if (IsPortNumber(name))
    return IsConsolePort(name) ? "" : std::string(kWhatAPortIs) + ", not " + name;
  try {
    ParseWritten(name);
  } catch (const RuntimeFailure& failure) {
    return failure.Detail();
  }
  return "";
}

}  // namespace zev
