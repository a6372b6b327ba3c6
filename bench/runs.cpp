#include "bench/runs.h"

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/e2e/ser2net.h"
#include "tests/e2e/session.h"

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
constexpr double kEraseSeconds = 0.020;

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

// EPR1's contents as zevboard's "pattern" fills it: byte i is (7 i + 3) mod 256.
void WriteEpromRead(const e2e::TempDir& dir) {
  std::string bytes(kEpromBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((7 * i + 3) % 256);
  dir.Write("EPROM256.BIN", bytes);
}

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
std::vector<std::string> BoardOptions(int baud) {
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
OperationFigures RunOne(const Operation& op, e2e::Console& console, const e2e::TempDir& dir,
                        int baud, int zevprog, int zevboard) {
  std::size_t terminalStart = 0;
  Sample start{};
  for (std::size_t i = 0; i < op.steps.size(); ++i) {
    Await(console, op.steps[i].waitFor);
    if (i == 0) terminalStart = console.BytesWritten();
    if (i + 1 == op.steps.size()) start = Take(zevprog, zevboard);
    console.Type(op.steps[i].keys);
  }
  std::string failure = AwaitEnd(console, op.endText, Patience(op.info, baud));
  const Sample end = Take(zevprog, zevboard);
  if (!failure.empty()) {
    if (!op.standIn) throw std::runtime_error(std::string(op.info.name) + ": " + failure);
    op.standIn(dir);
  }
  console.Type(" ");  // the key prompt, back to the menu
  return {std::move(failure),
          SecondsBetween(start.at, end.at),
          end.cpu - start.cpu,
          {end.board.read - start.board.read, end.board.written - start.board.written},
          console.BytesWritten() - terminalStart};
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

RunFigures RunOperations(int baud) {
  e2e::Session session(BoardOptions(baud));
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

OperationFigures RemoteMachProgramming(int baud, bool charDelay) {
  e2e::TempDir dir;
  e2e::TempDir boardDir;
  e2e::BoardProcess board(boardDir.Path(), BoardOptions(baud));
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
