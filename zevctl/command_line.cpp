#include "zevctl/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string_view>

#include "device/eprom_types.h"

namespace zev::ctl {

namespace {

constexpr int kUsageStatus = 2;

constexpr const char* kFooter =
    "Commands:\n"
    "  identify                        board model and version, switch position\n"
    "  read epr1|epr2 FILE             the EPROM to FILE\n"
    "  read mach FILE                  the MACH to a .MAC image (the layout of the board's model)\n"
    "  blank epr1|epr2|mach            blank check\n"
    "  program epr2 FILE               from a raw, Intel HEX, S-record or .MAC file\n"
    "  program mach FILE [--protect]   from a .MAC, or a .JED converted in memory and checked;\n"
    "                                  erase, transfer, read-back verification, final checksum\n"
    "  verify epr1|epr2|mach FILE      read the device and compare it with FILE\n"
    "  erase mach                      erase the MACH\n"
    "  convert JED [MAC] [--model 130|131] [--protect]\n"
    "                                  the console's conversion; no board when --model is given\n"
    "  check JED [--model 130|131]     the JEDEC checks, one line each; the device against\n"
    "                                  --model, else the board's when one answers\n"
    "\n"
    "FILE '-' is standard input (read as its content shows unless --format says) or output\n"
    "(raw binary unless --format says otherwise). --base ADDR: the address of a HEX or\n"
    "S-record file that lands on the EPROM's first byte (program, verify, read).\n"
    "Extensions: .bin raw; .hex .ihx Intel HEX; .s19 .s28 .s37 .srec .mot S-record; .mac; .jed.\n"
    "Port n (1 to 4) is the port named by $ZEV_COM<n>, else /dev/ttyS<n-1>; any other\n"
    "PORT is a device path, tcp:HOST:PORT (raw bytes; the line's settings are the\n"
    "server's) or rfc2217:HOST:PORT (telnet with the COM-PORT-OPTION: 9600 8N2 set from\n"
    "here). Several -p run the command on every board at once.\n"
    "\n"
    "Exit status: 0 success; 1 the device said no (not blank, verification mismatch, a block\n"
    "or the erase refused, final checksum differs); 2 usage error; 3 file error; 4 link error\n"
    "(port, time-out, wrong echo, line error, connection lost); 5 wrong board or switch\n"
    "position; 130 and 143 after SIGINT and SIGTERM. With several boards, the highest.\n";

const std::map<std::string, engine::Device> kDevices = {{"epr1", engine::Device::kEpr1},
                                                        {"epr2", engine::Device::kEpr2},
                                                        {"mach", engine::Device::kMach}};
const std::map<std::string, ImageFormat> kFormats = {
    {"bin", ImageFormat::kRaw}, {"ihex", ImageFormat::kIntelHex}, {"srec", ImageFormat::kSRecord}};
const std::map<std::string, engine::BoardModel> kModels = {{"130", engine::BoardModel::k130},
                                                           {"131", engine::BoardModel::k131}};

std::vector<std::string> Names(const std::map<std::string, engine::Device>& devices,
                               std::initializer_list<engine::Device> allowed) {
  std::vector<std::string> names;
  for (const auto& [name, device] : devices) {
    if (std::find(allowed.begin(), allowed.end(), device) != allowed.end()) names.push_back(name);
  }
  return names;
}

// The highest address whose window of the largest EPROM stays below 4 GiB,
// where Intel HEX and S-record addresses end.
constexpr std::uint64_t kHighestBase = (std::uint64_t{1} << 32) - kLargestEpromSize;

// Hexadecimal after "0x", else decimal.
std::optional<std::uint64_t> Address(std::string_view text) {
  unsigned radix = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    radix = 16;
  }
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = radix;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (radix == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    if (radix == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= radix) return std::nullopt;
    value = value * radix + digit;
  }
  if (value > kHighestBase) return std::nullopt;
  return value;
}

// The values the command line gives, before they become a request.
struct Given {
  std::vector<std::string> ports;
  double timeout = 5;
  std::string format;
  bool quiet = false;
  bool json = false;
  std::string log;
  bool force = false;
  bool protect = false;
  std::string model;
  std::string device;
  std::string file;
  std::string image;
  std::string base;
};

void AddBase(CLI::App* command, Given& given) {
  const CLI::Validator address(
      [](const std::string& text) {
        return Address(text) ? std::string()
                             : "hexadecimal after 0x or decimal, at most 0xFFFF8000: " + text;
      },
      "ADDR");
  command
      ->add_option("--base", given.base,
                   "the address of a HEX or S-record file at the EPROM's first byte (default 0)")
      ->type_name("ADDR")
      ->check(address);
}

CLI::App* DeviceCommand(CLI::App& app, const char* name, const char* help, Given& given,
                        std::initializer_list<engine::Device> devices, bool withFile) {
  CLI::App* command = app.add_subcommand(name, help)->group("");
  command->add_option("device", given.device, "the device")
      ->required()
      ->check(CLI::IsMember(Names(kDevices, devices)));
  if (withFile)
    command->add_option("file", given.file, "the image file, - for a stream")->required();
  return command;
}

}  // namespace

bool NeedsBoard(const Request& request) {
  // Without --model, convert and check take the board's.
  if (request.command == Command::kConvert || request.command == Command::kCheck) {
    return !request.model;
  }
  return true;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  Given given;
  CLI::App app{"Command-line front end of the ZEV130 / ZEV131 EPROM and MACH programmer board.",
               "zevctl"};
  app.footer(kFooter);
  app.set_version_flag("-V,--version", kVersion);
  app.require_subcommand(1);
  app.fallthrough();
  app.add_option("-p,--port", given.ports,
                 "1 to 4 as the console ($ZEV_COM<n>, else /dev/ttyS<n-1>), a device path, "
                 "tcp:HOST:PORT or rfc2217:HOST:PORT; "
                 "default 2; may be given several times")
      ->type_name("PORT")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("-t,--timeout", given.timeout,
                 "the longest wait in seconds for any reply of the board (default 5)")
      ->type_name("SEC")
      ->check(CLI::PositiveNumber);
  app.add_option("-f,--format", given.format,
                 "bin|ihex|srec: the image format when the extension does not say it")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"bin", "ihex", "srec"}));
  app.add_flag("-q,--quiet", given.quiet, "no progress");
  app.add_flag("--json", given.json, "the result as one JSON object per board on standard output");
  app.add_option("--log", given.log, "append one JSON line per board and operation to FILE")
      ->type_name("FILE");
  app.add_flag("--force", given.force,
               "go on past a failed JEDEC check or an image larger than the EPROM");

  Request request;
  const auto chosen = [&](Command command, const char* words) {
    return [&request, command, words] {
      request.command = command;
      request.words = words;
    };
  };
  using engine::Device;
  app.add_subcommand("identify", "board model and version, switch position")
      ->group("")
      ->callback(chosen(Command::kIdentify, "identify"));
  CLI::App* read = DeviceCommand(app, "read", "the device to FILE", given,
                                 {Device::kEpr1, Device::kEpr2, Device::kMach}, true);
  read->callback(chosen(Command::kRead, "read"));
  AddBase(read, given);
  DeviceCommand(app, "blank", "blank check", given, {Device::kEpr1, Device::kEpr2, Device::kMach},
                false)
      ->callback(chosen(Command::kBlank, "blank"));
  CLI::App* program = DeviceCommand(app, "program", "program the device from FILE", given,
                                    {Device::kEpr2, Device::kMach}, true);
  program->callback(chosen(Command::kProgram, "program"));
  program->add_flag("--protect", given.protect, "MACH: set the device's protection (131 board)");
  AddBase(program, given);
  CLI::App* verify = DeviceCommand(app, "verify", "read the device and compare it with FILE", given,
                                   {Device::kEpr1, Device::kEpr2, Device::kMach}, true);
  verify->callback(chosen(Command::kVerify, "verify"));
  AddBase(verify, given);
  DeviceCommand(app, "erase", "erase the MACH", given, {Device::kMach}, false)
      ->callback(chosen(Command::kErase, "erase"));
  CLI::App* convert = app.add_subcommand("convert", "a JEDEC file to a .MAC image")->group("");
  convert->callback(chosen(Command::kConvert, "convert"));
  convert->add_option("jed", given.file, "the JEDEC file")->required();
  convert->add_option("mac", given.image, "the image (default: the JEDEC name with .MAC)");
  convert->add_option("--model", given.model, "130|131: convert for this model, no board")
      ->check(CLI::IsMember({"130", "131"}));
  convert->add_flag("--protect", given.protect, "the image sets the device's protection (131)");
  CLI::App* check = app.add_subcommand("check", "the JEDEC checks, one line each")->group("");
  check->callback(chosen(Command::kCheck, "check"));
  check->add_option("jed", given.file, "the JEDEC file")->required();
  check->add_option("--model", given.model, "130|131: the device expected")
      ->check(CLI::IsMember({"130", "131"}));

  CommandLine result;
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(error, out, err);
    result.status = code == 0 ? 0 : kUsageStatus;
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  if (!given.device.empty()) {
    request.device = kDevices.at(given.device);
    request.words += " " + given.device;
  }
  request.file = given.file;
  if (!given.image.empty()) request.image = given.image;
  request.ports = given.ports.empty() ? std::vector<std::string>{"2"} : given.ports;
  request.timeout = static_cast<Micros>(std::llround(given.timeout * kMicrosPerSecond));
  if (!given.format.empty()) request.format = kFormats.at(given.format);
  request.quiet = given.quiet;
  request.json = given.json;
  if (!given.log.empty()) request.log = given.log;
  request.force = given.force;
  request.protect = given.protect;
  if (!given.model.empty()) request.model = kModels.at(given.model);
  if (!given.base.empty()) request.base = Address(given.base);

  if (request.protect && request.model == engine::BoardModel::k130) {
    result.status = kUsageStatus;
    result.err = std::string("zevctl: ") + kNoProtection + "\n";
    return result;
  }

  // One file cannot take the contents of several boards.
  const bool writesOne = request.command == Command::kRead || request.command == Command::kConvert;
  if (writesOne && NeedsBoard(request) && request.ports.size() > 1) {
    result.status = kUsageStatus;
    result.err = "zevctl: " + request.words + " writes one file: give one port\n";
    return result;
  }
  result.request = std::move(request);
  return result;
}

}  // namespace zev::ctl
