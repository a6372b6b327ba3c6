#include "bench/runs.h"

#include <array>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/syscalls.h"
#include "tests/e2e/ser2net.h"
#include "tests/e2e/session.h"
#include "tests/e2e/zevctl_process.h"

namespace zev::bench {

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

constexpr std::string_view kMenu = "QUITTER";
constexpr std::string_view kAwaitingReply = "ATTENTE REPONSE";
constexpr std::string_view kKeyPrompt = "APPUYER sur une TOUCHE";
constexpr int kMessageRow = 12;
// Added to the line time of an operation before giving up on it.
constexpr Millis kTransferPatience{30000};
// The screen of a wait is drawn within the console's render interval; this
// leaves it time to settle before the measured span.
constexpr Millis kSettle{300};
constexpr int kEpromBytes = 32768;
constexpr int kSmallEpromBytes = 8192;
constexpr int kBlockBytes = 64;
constexpr double kEraseSeconds = 0.020;
// How often the board's traffic counters are read in an unpaced transfer.
constexpr std::chrono::microseconds kTrafficSample{100};
// The longest zevctl run: a 27C256 at 9600 baud behind a 16 ms timer takes 50 s.
constexpr Millis kCtlPatience{300000};

struct Step {
  std::string_view waitFor;
  std::string_view keys;
};

struct Operation {
  OperationInfo info;
  // The first step's wait is the menu; the last step's keys start the transfer.
  std::vector<Step> steps;
  std::string_view endText;
  // When the operation fails: writes the file it would have left, so the
  // next operation can run; empty when nothing can stand in.
  std::function<void(const e2e::TempDir&)> standIn;
};

// EPR1's contents as zevboard's "pattern" fills it, byte i (7 i + 3) mod 256,
// as an image of `bytes` for EPR2; the name it is picked by.
std::string WriteEpromImage(const e2e::TempDir& dir, int bytes) {
  std::string image(static_cast<std::size_t>(bytes), '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((7 * i + 3) % 256);
  const std::string name = bytes == kEpromBytes ? "EPROM256.BIN" : "EPROM064.BIN";
  dir.Write(name, image);
  return name;
}

std::string EpromType(int bytes) { return bytes == kEpromBytes ? "27C256" : "27C64"; }

void WriteEpromRead(const e2e::TempDir& dir) { WriteEpromImage(dir, kEpromBytes); }

// Each operation works on what the one before it left: the EPROM read is
// programmed, the MACH read is programmed back. Each picker then lists one file.
const std::array<Operation, 4>& Table() {
  static const std::array<Operation, 4> table = {{
      {{"read a 27C256 (EPR1)", ReadEpromCount(kEpromBytes), 0},
       {{kMenu, "1"}, {"8 lettres maxi", "EPROM256"}, {"EPROM256", "\r"}},
       "CHEKSUM:&H",
       WriteEpromRead},
      {{"program a 27C256 (EPR2)", ProgramEpromCount(kEpromBytes, 1), 0},
       {{kMenu, "4"}, {kKeyPrompt, " "}, {"EPROM256.BIN", "\r"}},
       "PROGRAMMATION OK",
       {}},
      {{"read the MACH", ReadMachCount(), 0},
       {{kMenu, "3"}, {"8 lettres maxi", "MACHREAD"}, {"MACHREAD", "\r"}},
       "AVANT DE PROGRAMMER",
       {}},
      {{"program and verify the MACH", ProgramMachCount(), kEraseSeconds},
       {{kMenu, "5"}, {"MACHREAD.MAC", "\r"}},
       "PROGRAMMATION OK",
       {}},
  }};
  return table;
}

void Expect(bool seen, const e2e::Console& console, std::string_view what) {
  if (!seen) {
    throw std::runtime_error("zevprog did not show \"" + std::string(what) + "\"\n" +
                             console.Now().Dump());
  }
}

void Await(e2e::Console& console, std::string_view text, Millis timeout = e2e::kPatience) {
  Expect(console.WaitForText(text, timeout), console, text);
}

// Twice the line time of the operation, and some.
Millis Patience(const OperationInfo& op, int baud) {
  if (baud == 0) return kTransferPatience;
  const double seconds = LineSeconds(op.wire.Total(), baud, op.boardSeconds);
  return kTransferPatience + Millis(static_cast<Millis::rep>(2000 * seconds));
}

// Waits for the end message: "" once it is there, else the message row of a
// key prompt that came without it (an error the console reported).
std::string AwaitEnd(e2e::Console& console, std::string_view endText, Millis timeout) {
  std::string failure;
  const bool ended = console.WaitUntil(
      [&] {
        const e2e::Screen screen = console.Now();
        if (screen.Contains(endText)) return true;
        if (!screen.Contains(kKeyPrompt)) return false;
        const std::string message = screen.Row(kMessageRow);
        const std::size_t first = message.find_first_not_of(' ');
        failure = first == std::string::npos
                      ? "a key prompt without \"" + std::string(endText) + "\""
                      : message.substr(first, message.find_last_not_of(' ') + 1 - first);
        return true;
      },
      timeout);
  Expect(ended, console, endText);
  return failure;
}

// A 27C256 with data in EPR1 and a blank one in EPR2, a MACH with data, the
// board's delays written out because the line-time bound counts them.
std::vector<std::string> BoardOptions(int baud, int latencyMs) {
  std::vector<std::string> options = {"--epr1",          "27C256:pattern",
                                      "--epr2",          "27C256:blank",
                                      "--mach",          "pattern",
                                      "--algorithm",     "2",
                                      "--erase-delay",   "20",
                                      "--switch-delay",  "0",
                                      "--program-delay", "0"};
  if (baud > 0) {
    options.push_back("--baud");
    options.push_back(std::to_string(baud));
  }
  if (latencyMs > 0) {
    options.push_back("--latency-ms");
    options.push_back(std::to_string(latencyMs));
  }
  return options;
}

struct Sample {
  Clock::time_point at;
  double cpu;
  IoBytes board;
};

Sample Take(int console, int board) { return {Clock::now(), CpuSeconds(console), IoOf(board)}; }

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The board's traffic as its counters show it, read from a thread of its
// own: when it first read and when it last wrote.
class TrafficWatch {
 public:
  explicit TrafficWatch(int board)
      : board_(board),
        start_(IoOf(board)),
        sampler_([this](std::stop_token stop) { Sample(stop); }) {}

  // Seconds from the first byte in to the last byte out; ends the watch.
  double Span() {
    sampler_.request_stop();
    sampler_.join();
    if (!firstIn_ || !lastOut_) return 0;
    return SecondsBetween(*firstIn_, *lastOut_);
  }

 private:
  void Sample(const std::stop_token& stop) {
    IoBytes last = start_;
    try {
      while (!stop.stop_requested()) {
        const IoBytes now = IoOf(board_);
        const Clock::time_point at = Clock::now();
        if (!firstIn_ && now.read > start_.read) firstIn_ = at;
        if (now.written != last.written) lastOut_ = at;
        last = now;
        std::this_thread::sleep_for(kTrafficSample);
      }
    } catch (const std::exception&) {
      // The board has gone: the run reports it.
    }
  }

  int board_;
  IoBytes start_;
  std::optional<Clock::time_point> firstIn_;
  std::optional<Clock::time_point> lastOut_;
  std::jthread sampler_;  // last: it reads the members above
};

}  // namespace

std::span<const OperationInfo> Operations() {
  static const std::vector<OperationInfo> infos = [] {
    std::vector<OperationInfo> list;
    for (const Operation& op : Table()) list.push_back(op.info);
    return list;
  }();
  return infos;
}

namespace {

// Runs one operation of the table from the menu to its end message and back
// to the menu's key prompt.
// zevprog's system calls are counted when `countSyscalls` holds; an unpaced
// transfer is timed from the board's side too.
OperationFigures RunOne(const Operation& op, e2e::Console& console, const e2e::TempDir& dir,
                        int baud, int zevprog, int zevboard, bool countSyscalls = false) {
  std::size_t terminalStart = 0;
  Sample start{};
  std::optional<TrafficWatch> traffic;
  std::optional<SyscallCount> calls;
  for (std::size_t i = 0; i < op.steps.size(); ++i) {
    Await(console, op.steps[i].waitFor);
    if (i == 0) terminalStart = console.BytesWritten();
    if (i + 1 == op.steps.size()) {
      if (countSyscalls) calls.emplace(zevprog);
      if (baud == 0) traffic.emplace(zevboard);
      start = Take(zevprog, zevboard);
    }
    console.Type(op.steps[i].keys);
  }
  std::string failure = AwaitEnd(console, op.endText, Patience(op.info, baud));
  const Sample end = Take(zevprog, zevboard);
  OperationFigures figures;
  figures.wallSeconds = SecondsBetween(start.at, end.at);
  figures.boardSeconds = traffic ? traffic->Span() : 0;
  figures.cpuSeconds = end.cpu - start.cpu;
  figures.board = {end.board.read - start.board.read, end.board.written - start.board.written};
  figures.terminalBytes = console.BytesWritten() - terminalStart;
  figures.syscalls = calls ? calls->Finish() : 0;
  if (!failure.empty()) {
    if (!op.standIn) throw std::runtime_error(std::string(op.info.name) + ": " + failure);
    op.standIn(dir);
  }
  console.Type(" ");  // the key prompt, back to the menu
  figures.failure = std::move(failure);
  return figures;
}

void Quit(e2e::Console& console) {
  Await(console, kMenu);
  console.Type("Q");
  const auto status = console.WaitForExit();
  if (!status || *status != e2e::ExitStatus{0, 0}) {
    throw std::runtime_error("zevprog did not end well after Q\n" + console.Now().Dump());
  }
}

}  // namespace

RunFigures RunOperations(int baud, int latencyMs, const FrontEnds& frontEnds) {
  e2e::Session session(BoardOptions(baud, latencyMs), {}, {.program = frontEnds.zevprog});
  e2e::Console& console = session.console;
  Await(console, kMenu);
  const int zevprog = ChildOfThisThread("zevprog");
  const int zevboard = ChildOfThisThread("zevboard");

  RunFigures run;
  for (const Operation& op : Table()) {
    run.operations.push_back(RunOne(op, console, session.dir, baud, zevprog, zevboard));
  }
  Await(console, kMenu);
  run.peakResidentBytes = PeakResidentBytes(zevprog);
  Quit(console);
  return run;
}

namespace {

// zevprog's system calls from the key that starts programming an EPROM of
// `bytes` into EPR2 to the end message.
std::int64_t ConsoleSyscalls(int baud, int bytes, const FrontEnds& frontEnds) {
  std::vector<std::string> options = BoardOptions(baud, 0);
  options.insert(options.end(), {"--epr2", EpromType(bytes) + ":blank"});
  e2e::Session session(options, {}, {.program = frontEnds.zevprog});
  const std::string image = WriteEpromImage(session.dir, bytes);
  Await(session.console, kMenu);
  const int zevprog = ChildOfThisThread("zevprog");
  const int zevboard = ChildOfThisThread("zevboard");
  Operation program = Table()[1];
  program.steps.back().waitFor = image;
  const OperationFigures figures =
      RunOne(program, session.console, session.dir, baud, zevprog, zevboard, true);
  if (!figures.failure.empty()) throw std::runtime_error("zevprog: " + figures.failure);
  Quit(session.console);
  return figures.syscalls;
}

// What one block more costs: the difference between a 27C256 and a 27C64,
// so that the start, the identification and the handshake drop out.
double PerBlock(const std::function<std::int64_t(int bytes)>& calls) {
  auto small = std::async(std::launch::async, [&] { return calls(kSmallEpromBytes); });
  const std::int64_t large = calls(kEpromBytes);
  return static_cast<double>(large - small.get()) /
         static_cast<double>((kEpromBytes - kSmallEpromBytes) / kBlockBytes);
}

}  // namespace

double ConsoleSyscallsPerBlock(int baud, const FrontEnds& frontEnds) {
  return PerBlock([&](int bytes) { return ConsoleSyscalls(baud, bytes, frontEnds); });
}

namespace {

struct CtlRun {
  CtlFigures figures;
  std::int64_t syscalls = 0;
};

// `epromBytes`: the EPROM in EPR2 and the image programmed into it.
CtlRun CtlOnce(CtlJob job, int baud, int latencyMs, const FrontEnds& frontEnds, bool countSyscalls,
               int epromBytes = kEpromBytes) {
  e2e::TempDir work;
  const bool eprom = job == CtlJob::kEpr2;
  std::string image = "MACHREAD.MAC";
  std::vector<std::string> options = BoardOptions(baud, latencyMs);
  if (eprom) {
    image = WriteEpromImage(work, epromBytes);
    options.insert(options.end(), {"--epr2", EpromType(epromBytes) + ":blank"});
  } else {
    // The image of the patterned MACH, read from an unpaced board.
    e2e::TempDir sourceDir;
    const e2e::BoardProcess source(sourceDir.Path(), BoardOptions(0, 0));
    const e2e::CtlResult read =
        e2e::RunZevctl(work.Path(), {"-q", "-p", source.Link(), "read", "mach", image},
                       {.program = frontEnds.zevctl});
    if (read.status != e2e::ExitStatus{0, 0}) {
      throw std::runtime_error("zevctl read mach: " + e2e::Describe(read.status) + " " + read.err);
    }
  }
  e2e::TempDir boardDir;
  const e2e::BoardProcess board(boardDir.Path(), options);
  const int zevboard = ChildOfThisThread("zevboard");
  const IoBytes before = IoOf(zevboard);
  const Clock::time_point from = Clock::now();
  e2e::CtlProcess ctl(work.Path(),
                      {"-q", "-p", board.Link(), "program", eprom ? "epr2" : "mach", image},
                      {.program = frontEnds.zevctl});
  std::optional<SyscallCount> calls;
  if (countSyscalls) calls.emplace(ctl.Pid());
  const e2e::CtlResult result = ctl.Finish(kCtlPatience);
  CtlRun run;
  run.figures.wallSeconds = SecondsBetween(from, Clock::now());
  const IoBytes after = IoOf(zevboard);
  run.figures.board = {after.read - before.read, after.written - before.written};
  if (result.status != e2e::ExitStatus{0, 0}) {
    run.figures.failure = e2e::Describe(result.status) + ": " + result.err;
  }
  if (calls) run.syscalls = calls->Finish();
  return run;
}

}  // namespace

CtlFigures RunCtl(CtlJob job, int baud, int latencyMs, const FrontEnds& frontEnds) {
  return CtlOnce(job, baud, latencyMs, frontEnds, false).figures;
}

double CtlSyscallsPerBlock(int baud, const FrontEnds& frontEnds) {
  return PerBlock([&](int bytes) {
    const CtlRun run = CtlOnce(CtlJob::kEpr2, baud, 0, frontEnds, true, bytes);
    if (!run.figures.failure.empty()) throw std::runtime_error("zevctl: " + run.figures.failure);
    return run.syscalls;
  });
}

OperationFigures RemoteMachProgramming(int baud, bool charDelay) {
  e2e::TempDir dir;
  e2e::TempDir boardDir;
  e2e::BoardProcess board(boardDir.Path(), BoardOptions(baud, 0));
  e2e::Ser2net server(boardDir.Path(), board.Terminal(), charDelay);
  e2e::Console console(dir.Path(), server.PortName(e2e::Accepter::kRfc2217), {});
  Await(console, kMenu);
  const int zevprog = ChildOfThisThread("zevprog");
  const int zevboard = ChildOfThisThread("zevboard");
  RunOne(Table()[kReadMach], console, dir, baud, zevprog, zevboard);
  OperationFigures figures = RunOne(Table()[kProgramMach], console, dir, baud, zevprog, zevboard);
  Quit(console);
  return figures;
}

double IdleShare(IdleWait wait, Millis span) {
  std::optional<e2e::Session> session;
  if (wait == IdleWait::kSilentLine) {
    session.emplace(e2e::kNoBoard);
  } else {
    session.emplace(wait == IdleWait::kIdentity ? std::vector<std::string>{"--silent-after", "S"}
                                                : std::vector<std::string>{});
  }
  e2e::Console& console = session->console;
  Await(console, wait == IdleWait::kMenu ? kMenu : kAwaitingReply);
  console.Pump(kSettle);
  const int zevprog = ChildOfThisThread("zevprog");
  const Clock::time_point from = Clock::now();
  const double cpuFrom = CpuSeconds(zevprog);
  console.Pump(span);
  const double cpu = CpuSeconds(zevprog) - cpuFrom;
  const double wall = SecondsBetween(from, Clock::now());
  if (!console.Running()) throw std::runtime_error("zevprog ended while waiting");
  return cpu / wall;
}

}  // namespace zev::bench
