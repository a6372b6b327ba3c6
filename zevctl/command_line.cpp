/*
 * Parses the arguments into one CommandLine: either text and a status to end with, or the request
 * of the chosen command. Options are bound as text to a Given, and their checks and the commands'
 * callbacks run inside the parse. Afterwards the records, job and ports commands return early with
 * requests of their own. What remains is a board or JEDEC command: its text is converted, then
 * options that contradict each other are refused. The conversions rely on the checks made during
 * the parse, so an option's check and its conversion must accept the same values.
 */
#include "zevctl/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "device/eprom_types.h"
#include "platform/error_number.h"
#include "platform/port_name.h"
#include "zevctl/records_command_line.h"

namespace zev::ctl {

namespace {

// Refusals made here and the parser's own errors all end with this status, whatever code the
// parser library gives them.
constexpr int kUsageStatus = 2;

// The commands added below are put in the empty group, which hides them from the parser's
// generated list. This text is what describes them in the help, so a new command or a changed
// option must be written here by hand.
constexpr const char* kFooter =
    "Commands:\n"
    "  identify                       board model and version, switch position\n"
    "  read epr1|epr2 FILE            the EPROM to FILE\n"
    "  read mach FILE                 the MACH to a .MAC image, in the board's layout\n"
    "  blank epr1|epr2|mach           blank check\n"
    "  program epr2 FILE              from a raw, Intel HEX, S-record or .MAC file\n"
    "  program mach FILE [--protect]  from a .MAC, or a .JED converted in memory and\n"
    "                                 checked; erase, transfer, read-back, checksum\n"
    "  verify epr1|epr2|mach FILE     read the device and compare it with FILE\n"
    "  erase mach                     erase the MACH\n"
    "  convert JED [MAC] [--model 130|131] [--protect]\n"
    "                                 the console's conversion; no board with --model\n"
    "  check JED [--model 130|131]    the JEDEC checks, one line each; the device\n"
    "                                 against --model, else the board's if any\n"
    "  ports [--probe]                the serial ports: adapter, driver, who may open\n"
    "                                 them; --probe: the board on each, and each -p\n"
    "  job check JOB                  a station's job file and its image checked;\n"
    "                                 no board\n"
    "  job run JOB [--db URL]         a production station on the job's terms: a\n"
    "                                 part on every board per round, each with its\n"
    "                                 serial number and its row in the records\n"
    "  stats [--job NAME] [--since DATE]\n"
    "                                 the recorded parts counted: good, failed by\n"
    "                                 result, yield, per board and per hour (UTC)\n"
    "  history [--job NAME] [--serial N] [--failed] [--csv]\n"
    "                                 the recorded parts, newest first, one a line;\n"
    "                                 --json: one object a line; --csv: a table\n"
    "\n"
    "Options of the commands:\n"
    "  --protect                      program mach, convert: set the MACH's\n"
    "                                 protection (131 board)\n"
    "  --model 130|131                convert, check: the board model, no board asked\n"
    "  --base ADDR                    program, verify, read: the address of a HEX or\n"
    "                                 S-record file at the EPROM's first byte\n"
    "  --db URL                       job run, stats, history: the records, an\n"
    "                                 SQLite file or postgresql://... (default\n"
    "                                 ~/.local/share/zevprog/records.sqlite)\n"
    "  --job NAME                     stats, history: the parts of this job only\n"
    "  --since DATE                   stats: the parts started then or later; DATE\n"
    "                                 YYYY-MM-DD (UTC) or an RFC 3339 time\n"
    "  --serial N                     history: the parts of that serial number\n"
    "  --failed                       history: the parts not good (failed, or in\n"
    "                                 progress)\n"
    "\n"
    "FILE '-' is standard input (its content gives the format unless --format\n"
    "says it) or standard output (raw unless --format says otherwise).\n"
    "Extensions: .bin raw; .hex .ihx Intel HEX; .s19 .s28 .s37 .srec .mot\n"
    "S-record; .mac; .jed.\n"
    "Port n (1 to 4) is the port named by $ZEV_COM<n>, else /dev/ttyS<n-1>; any\n"
    "other PORT is a device path, tcp:HOST:PORT (raw bytes; the line's settings\n"
    "are the server's) or rfc2217:HOST:PORT (telnet with the COM-PORT-OPTION:\n"
    "9600 8N2 set from here). Several -p run the command on every board at once.\n"
    "\n"
    "Exit status: 0 success; 1 the device said no (not blank, verification\n"
    "mismatch, a block or the erase refused, final checksum differs); 2 usage\n"
    "error; 3 file error; 4 link error (port, time-out, wrong echo, line error,\n"
    "connection lost); 5 wrong board or switch position; after a stop signal 128\n"
    "and its number: 129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 138 SIGUSR1,\n"
    "142 SIGALRM, 143 SIGTERM. With several boards, the highest.\n";

// The help and the error text of --timeout spell these two bounds out as 0.1 and 3600; change them
// together.
constexpr double kShortestTimeout = 0.1;
constexpr double kLongestTimeout = 3600;

// The keys are the words typed on the command line. DeviceCommand builds its check from this map,
// so the later lookup with at() finds every device that passed.
const std::map<std::string, engine::Device> kDevices = {{"epr1", engine::Device::kEpr1},
                                                        {"epr2", engine::Device::kEpr2},
                                                        {"mach", engine::Device::kMach}};
// The check of --format lists the same keys a second time. A key accepted there but absent here
// would make at() throw after the parse, outside its handler.
const std::map<std::string, ImageFormat> kFormats = {
    {"bin", ImageFormat::kRaw}, {"ihex", ImageFormat::kIntelHex}, {"srec", ImageFormat::kSRecord}};
// The --model checks of convert and check repeat these keys, and must match them for the same
// reason.
const std::map<std::string, BoardModel> kModels = {{"130", BoardModel::k130},
                                                   {"131", BoardModel::k131}};

// The result follows the map's alphabetical order, whatever the order of `allowed`: asked for
// kMach and kEpr1, it gives epr1, then mach.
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
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (hex) text.remove_prefix(2);
  // Ten digits are enough for any 32-bit address, as 4294967295 has ten, and too few to overflow
  // the 64-bit value in either base. A bare "0x" is empty by now and is refused.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, hex ? 16 : 10);
  // The whole text must be used up: "12k" stops at the k and is refused. "10" gives 10 and "0x10"
  // gives 16.
  if (error != std::errc() || stop != end || value > kHighestBase) return std::nullopt;
  return value;
}

// The values the command line gives, before they become a request.
struct Given {
  // Stays empty when no -p is given: the default "2" is filled in after the parse, and the ports
  // command gets the list as it was typed.
  std::vector<std::string> ports;
  // Kept as text so that the default goes through the same conversion as a typed value; it must
  // itself be one that Seconds accepts.
  std::string timeout = "5";
  std::string format;
  bool quiet = false;
  bool json = false;
  std::string log;
  std::string trace;
  std::string diff;
  std::string operatorName;
  bool force = false;
  bool protect = false;
  std::string model;
  std::string device;
  // The FILE of the device commands and the JED of convert and check share this field, since one
  // command runs at a time.
  std::string file;
  // The MAC argument of convert; empty when it is left out.
  std::string image;
  std::string base;
};

// The seconds a --timeout gives, when they are a finite number in range.
std::optional<double> Seconds(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "5s" leaves `end` on the s. It also
  // reads "inf" and "nan", and a nan would pass both range comparisons below, since each is false
  // for it.
  if (text.empty() || *end != '\0' || !std::isfinite(seconds)) return std::nullopt;
  if (seconds < kShortestTimeout || seconds > kLongestTimeout) return std::nullopt;
  return seconds;
}

// What two names of one port have in common: the device it resolves to
// (through the console's numbers and symbolic links), or the host and port.
std::string PortIdentity(const std::string& name) {
  PortName port;
  try {
    port = ParsePortName(name);
  } catch (const RuntimeFailure&) {
    return PortDevice(name);  // a $ZEV_COM<n> that names no port: opening it will say so
  }
  // A name of no known kind stands for itself, so it still matches an exact repeat.
  if (port.kind == PortName::Kind::kNone) return name;
  if (port.kind != PortName::Kind::kDevice) {
    // The kind is part of the identity, which keeps a network port from matching a device path.
    return (port.kind == PortName::Kind::kTcp ? "tcp:" : "rfc2217:") + port.host + ":" +
           port.service;
  }
  std::error_code error;
  // weakly_canonical also takes a path that does not exist, so an unplugged adapter still has an
  // identity. A link to /dev/ttyUSB0 becomes /dev/ttyUSB0. With the error code given, a failure is
  // reported there and the path is used as it stands.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(port.device, error);
  return error ? port.device : resolved.string();
}

// The first port given twice under any of its names: two runs on one port
// would each take the other's answers.
std::optional<std::string> PortGivenTwice(const std::vector<std::string>& ports) {
  std::set<std::string> seen;
  for (const std::string& port : ports) {
    // insert reports false when the identity is already there. The name returned is the later one
    // as typed: for -p 2 -p /dev/ttyS1, with $ZEV_COM2 unset, it is /dev/ttyS1.
    if (!seen.insert(PortIdentity(port)).second) return port;
  }
  return std::nullopt;
}

// job run: the options that make sense beside a job, and none that would
// take a decision from it.
void AddJobRun(CLI::App* job, std::string& jobFile, std::string& database, bool& chosen) {
  // The parser keeps references to the three arguments and writes them during the parse, so the
  // caller's variables must live until it is over.
  CLI::App* run = job->add_subcommand("run", "run the station on the job's terms");
  run->callback([&chosen] { chosen = true; });
  run->add_option("JOB", jobFile, "the job file")->required()->option_text(" ");
  run->add_option("--db", database,
                  "the records: an SQLite file or postgresql://...\n"
                  "(default ~/.local/share/zevprog/records.sqlite)")
      ->option_text("URL");
}

// Gives the request, or nothing with the reason in `refusal`; the caller adds the program's name
// and the status.
std::optional<JobRunRequest> JobRunOf(const CLI::App& app, const Given& given,
                                      const std::string& jobFile, const std::string& database,
                                      std::string& refusal) {
  // These options belong to the whole program, so the parser accepts them beside any command and
  // they have to be refused here. The count tells an option that was given from one left at its
  // default.
  for (const char* decided : {"--force", "--format", "--json", "--diff"}) {
    if (app.get_option(decided)->count() > 0) {
      refusal = std::string("job run: the job decides; ") + decided + " is not for a station";
      return std::nullopt;
    }
  }
  JobRunRequest run;
  run.jobFile = jobFile;
  run.ports = given.ports.empty() ? std::vector<std::string>{"2"} : given.ports;
  if (const std::optional<std::string> twice = PortGivenTwice(run.ports)) {
    refusal = "--port: " + *twice + " given twice";
    return std::nullopt;
  }
  // Empty text means the option was not given, and the request's own default then stands; the same
  // goes for the next three.
  if (!database.empty()) run.database = database;
  if (!given.operatorName.empty()) run.operatorName = given.operatorName;
  if (!given.log.empty()) run.log = given.log;
  if (!given.trace.empty()) run.trace = given.trace;
  // Seconds has a value here, since the parse checked a typed time-out and the default is in
  // range. Rounding, where a plain cast would cut off, keeps a product just below a whole number
  // from losing a microsecond: 2.5 gives 2500000.
  run.timeout = static_cast<Micros>(std::llround(*Seconds(given.timeout) * kMicrosPerSecond));
  run.quiet = given.quiet;
  return run;
}

void AddBase(CLI::App* command, Given& given) {
  const CLI::Validator address(
      [](const std::string& text) {
        // For the parser an empty string means accepted, and other text is the error message. The
        // number itself is dropped and worked out again when the request is filled.
        return Address(text) ? std::string()
                             : "hexadecimal after 0x or decimal, at most 0xFFFF8000: " + text;
      },
      "ADDR");
  command
      ->add_option("--base", given.base,
                   "the address of a HEX or S-record file at the\nEPROM's first byte (default 0)")
      ->option_text("ADDR")
      ->check(address);
}

// Adds a command that takes a device, and returns it so that the caller can attach the callback
// and further options.
CLI::App* DeviceCommand(CLI::App& app, const char* name, const char* help, Given& given,
                        std::initializer_list<engine::Device> devices, bool withFile) {
  CLI::App* command = app.add_subcommand(name, help)->group("");
  const std::vector<std::string> names = Names(kDevices, devices);
  std::string choices;
  // Joins the names for the help: epr2 and mach become "epr2|mach".
  for (const std::string& device : names) choices += (choices.empty() ? "" : "|") + device;
  command->add_option("DEVICE", given.device, "the device")
      ->required()
      ->option_text(choices)
      ->check(CLI::IsMember(names));
  // Positional arguments are filled in the order they were added, so FILE must follow DEVICE.
  if (withFile) {
    command->add_option("FILE", given.file, "the image file, - for a stream")
        ->required()
        ->option_text(" ");
  }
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

// `args` leaves out the program's name. Nothing is printed and the process is not ended here:
// help, version and errors come back as text and a status for the caller.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  Given given;
  CLI::App app{"Command-line front end of the ZEV130 / ZEV131 EPROM and MACH programmer board.",
               "zevctl"};
  app.footer(kFooter);
  app.get_formatter()->label("SUBCOMMAND", "COMMAND [ARGUMENT]...");
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("-V,--version", kVersion, "print the version and exit");
  // Exactly one command must be given, so at most one of the branches after the parse applies.
  app.require_subcommand(1);
  // Lets the options of the whole program follow the command too: "identify -p 3" means the same
  // as "-p 3 identify". Subcommands inherit this setting when they are created, so it must come
  // before them.
  app.fallthrough();
  // Each -p takes a single value, or the vector would swallow the words after it: in "-p 1
  // identify" the command would be read as a port. TakeAll then gathers the repeated options into
  // one list.
  app.add_option("-p,--port", given.ports,
                 "the board's port: 1 to 4, a device path,\n"
                 "tcp:HOST:PORT or rfc2217:HOST:PORT (default 2);\n"
                 "several -p: every board at once")
      ->option_text("PORT")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(CLI::Validator(PortNameProblem, ""));
  app.add_option("-t,--timeout", given.timeout,
                 "the longest wait for any reply of the board,\n"
                 "0.1 to 3600 seconds (default 5)")
      ->option_text("SEC")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return Seconds(text) ? std::string()
                                 : "a finite number of seconds from 0.1 to 3600, not " + text;
          },
          ""));
  app.add_option("-f,--format", given.format, "the image format where the extension says none")
      ->option_text("bin|ihex|srec")
      ->check(CLI::IsMember({"bin", "ihex", "srec"}));
  app.add_flag("-q,--quiet", given.quiet, "no progress");
  app.add_flag("--json", given.json, "the result as one JSON object per board");
  app.add_option("--log", given.log, "append one JSON line per board to FILE")->option_text("FILE");
  app.add_option("--operator", given.operatorName,
                 "the operator's name in the records\n(default: the login name)")
      ->option_text("NAME");
  app.add_option("--trace", given.trace, "every byte to and from each board, timed,\nto FILE")
      ->option_text("FILE");
  app.add_option("--diff", given.diff, "verify: every difference to FILE, one a line")
      ->option_text("FILE");
  app.add_flag("--force", given.force,
               "go on past a failed JEDEC check or an image\nlarger than the EPROM");

  Request request;
  // Makes the callback that records the chosen command. The callback runs later, during the parse,
  // so it copies the command and the words and refers only to `request`, which is still alive
  // then.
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
  // The device list is what limits a command: epr1 is not in this one, so the parser itself
  // refuses "program epr1".
  CLI::App* program = DeviceCommand(app, "program", "program the device from FILE", given,
                                    {Device::kEpr2, Device::kMach}, true);
  program->callback(chosen(Command::kProgram, "program"));
  program->add_flag("--protect", given.protect, "mach: set the MACH's protection (131 board)");
  AddBase(program, given);
  CLI::App* verify = DeviceCommand(app, "verify", "read the device and compare it with FILE", given,
                                   {Device::kEpr1, Device::kEpr2, Device::kMach}, true);
  verify->callback(chosen(Command::kVerify, "verify"));
  AddBase(verify, given);
  DeviceCommand(app, "erase", "erase the MACH", given, {Device::kMach}, false)
      ->callback(chosen(Command::kErase, "erase"));
  CLI::App* convert = app.add_subcommand("convert", "a JEDEC file to a .MAC image")->group("");
  convert->callback(chosen(Command::kConvert, "convert"));
  convert->add_option("JED", given.file, "the JEDEC file")->required()->option_text(" ");
  convert->add_option("MAC", given.image, "the image (default: the JEDEC name with .MAC)")
      ->option_text(" ");
  convert->add_option("--model", given.model, "convert for this model, without a board")
      ->option_text("130|131")
      ->check(CLI::IsMember({"130", "131"}));
  convert->add_flag("--protect", given.protect, "the image sets the MACH's protection (131)");
  CLI::App* check = app.add_subcommand("check", "the JEDEC checks, one line each")->group("");
  check->callback(chosen(Command::kCheck, "check"));
  check->add_option("JED", given.file, "the JEDEC file")->required()->option_text(" ");
  check->add_option("--model", given.model, "the board model the file is for")
      ->option_text("130|131")
      ->check(CLI::IsMember({"130", "131"}));
  // The ports and job commands have no callback from `chosen`; flags and file names of their own
  // show which was given.
  bool listPorts = false;
  bool probe = false;
  CLI::App* ports = app.add_subcommand("ports", "the serial ports")->group("");
  ports->callback([&listPorts] { listPorts = true; });
  ports->add_flag("--probe", probe, "ask each port for the board's identity");

  std::string jobFile;
  CLI::App* job = app.add_subcommand("job", "a station's job")->group("");
  job->require_subcommand(1);
  job->add_subcommand("check", "check the job file and its image")
      ->add_option("JOB", jobFile, "the job file")
      ->required()
      ->option_text(" ");
  // Kept apart from `jobFile`, because a filled `jobFile` is what marks "job check" below. If the
  // two shared one variable, "job run" would be taken for a check.
  std::string runFile;
  std::string database;
  bool jobRun = false;
  AddJobRun(job, runFile, database, jobRun);

  // Takes the app before the parse, and is asked after it whether one of its commands was chosen.
  const RecordsCommandLine records(app);

  CommandLine result;
  try {
    // The parser takes its arguments from the back of the vector: "read epr1 x" goes in as x,
    // epr1, read.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    std::ostringstream out;
    std::ostringstream err;
    // Help and version arrive as exceptions too. For them exit returns 0 and writes to `out`; for
    // a real error it returns another code and writes to `err`.
    const int code = app.exit(error, out, err);
    result.status = code == 0 ? 0 : kUsageStatus;
    result.out = out.str();
    // Every line of ours names the program, as the shell's own do.
    result.err = code == 0 ? err.str() : "zevctl: " + err.str();
    return result;
  }

  if (records.Chosen()) {
    // Holds either the reason for a refusal, as a string, or the finished request.
    auto made = records.Request(given.json, !given.log.empty());
    if (const std::string* why = std::get_if<std::string>(&made)) {
      result.status = kUsageStatus;
      result.err = "zevctl: " + *why + "\n";
    } else {
      result.records = std::get<RecordsRequest>(std::move(made));
    }
    return result;
  }
  if (!jobFile.empty()) {
    result.jobCheck = jobFile;
    return result;
  }
  if (jobRun) {
    std::string refusal;
    // Left empty when the options were refused, and `refusal` then says why.
    result.jobRun = JobRunOf(app, given, runFile, database, refusal);
    if (!result.jobRun) {
      result.status = kUsageStatus;
      result.err = "zevctl: " + refusal + "\n";
    }
    return result;
  }
  if (listPorts) {
    if (!given.log.empty()) {
      result.status = kUsageStatus;
      result.err = "zevctl: ports keeps no log\n";
      return result;
    }
    // The general default of 5 seconds is not used for ports: without an explicit --timeout the
    // probe has its own limit, so it matters whether the option was given and not just its value.
    const bool timed = app.get_option("--timeout")->count() > 0;
    result.ports = PortsRequest{
        given.ports, probe, given.json,
        timed ? static_cast<Micros>(std::llround(*Seconds(given.timeout) * kMicrosPerSecond))
              : kProbeTimeout};
    return result;
  }
  if (!given.device.empty()) {
    request.device = kDevices.at(given.device);
    // Completes the command's name for messages and results: "program" becomes "program epr2".
    request.words += " " + given.device;
  }
  request.file = given.file;
  if (!given.image.empty()) request.image = given.image;
  request.ports = given.ports.empty() ? std::vector<std::string>{"2"} : given.ports;
  request.timeout = static_cast<Micros>(std::llround(*Seconds(given.timeout) * kMicrosPerSecond));
  // The parse accepted only keys of this map, so at() finds the format.
  if (!given.format.empty()) request.format = kFormats.at(given.format);
  request.quiet = given.quiet;
  request.json = given.json;
  if (!given.log.empty()) request.log = given.log;
  if (!given.trace.empty()) request.trace = given.trace;
  if (!given.diff.empty()) request.diff = given.diff;
  if (!given.operatorName.empty()) request.operatorName = given.operatorName;
  request.force = given.force;
  request.protect = given.protect;
  if (!given.model.empty()) request.model = kModels.at(given.model);
  // Without --base the request holds no address, which stays distinct from a given address of 0.
  if (!given.base.empty()) request.base = Address(given.base);

  // An unset model never equals k130, so this refuses only "convert --model 130 --protect". Where
  // the model is left to the board, it is not known yet and the request goes on.
  if (request.protect && request.model == BoardModel::k130) {
    result.status = kUsageStatus;
    result.err = std::string("zevctl: ") + kNoProtection + "\n";
    return result;
  }

  // Fills in the status and the message and returns a copy of the result. The request is moved in
  // only at the very end, so a refusal never carries one.
  const auto refuse = [&result](const std::string& why) {
    result.status = kUsageStatus;
    result.err = "zevctl: " + why + "\n";
    return result;
  };
  if (const std::optional<std::string> twice = PortGivenTwice(request.ports)) {
    return refuse("--port: " + *twice + " given twice");
  }
  // One file cannot take the contents of several boards.
  const bool writesOne = request.command == Command::kRead || request.command == Command::kConvert;
  // convert with --model asks no board and so passes with any number of ports, while "read epr1"
  // with two is refused.
  if (writesOne && NeedsBoard(request) && request.ports.size() > 1) {
    return refuse(request.words + " writes one file: give one port");
  }
  if (request.diff && request.command != Command::kVerify) {
    return refuse("--diff: the differences of a verify only");
  }
  if (request.diff && request.ports.size() > 1) {
    return refuse("--diff writes one file: give one port");
  }
  // An unset --diff does not equal "-", and "--diff -" without --json goes through, as nothing
  // else then claims standard output as JSON.
  if (request.diff == "-" && request.json) {
    return refuse("--diff -: standard output holds the JSON objects");
  }
  result.request = std::move(request);
  return result;
}

}  // namespace zev::ctl
