// Whole runs of build/zevprog against build/zevboard over pseudo-terminals
// (or through ser2net): the four long operations one after the other in one
// console, and the console left waiting. Each call starts and stops its own processes, so
// calls may run in parallel threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/proc_stats.h"
#include "bench/wire_count.h"

namespace zev::bench {

struct OperationInfo {
  std::string_view name;
  WireCount wire;       // what the protocol puts on the line
  double boardSeconds;  // the board's own work (the erase delay)
};

// The operations of a run, in their order: read a 27C256 from EPR1, program
// it into a blank 27C256 in EPR2, read the MACH, program and verify it.
std::span<const OperationInfo> Operations();
// Where the MACH operations stand among them.
constexpr std::size_t kReadMach = 2;
constexpr std::size_t kProgramMach = 3;

// The front ends measured: this build's, or another revision's (nullopt:
// this build's). The board is always this build's: it is the instrument.
struct FrontEnds {
  std::optional<std::string> zevprog;
  std::optional<std::string> zevctl;
};

struct OperationFigures {
  // What the console showed instead of the end message; empty on success,
  // and then the figures below hold.
  std::string failure;
  double wallSeconds = 0;  // from the key that starts the transfer to the end message
  // Unpaced only: from the board's first byte in to its last byte out, free
  // of the console's render interval and the harness's settling.
  double boardSeconds = 0;
  double cpuSeconds = 0;          // zevprog's over the same span
  IoBytes board;                  // zevboard's reads and writes over the same span
  std::size_t terminalBytes = 0;  // written by zevprog to its terminal, menu key to end message
  std::int64_t syscalls = 0;      // zevprog's over the same span, where they were counted
};

struct RunFigures {
  std::vector<OperationFigures> operations;  // in the order of Operations()
  std::int64_t peakResidentBytes = 0;        // zevprog's, after the last operation
};

// One console and one board at `baud` (0: unpaced) through every operation,
// the board's bytes handed to the console at ticks of `latencyMs` as a USB
// adapter's timer does (0: at once). An EPROM reading that fails leaves the
// same contents in its file, so the programming after it still runs; any
// other failure ends the run.
RunFigures RunOperations(int baud, int latencyMs, const FrontEnds& frontEnds);

// The system calls of zevprog per block while it programs an EPROM into EPR2
// at `baud`: what a 27C256 costs beyond a 27C64 (each counted from the key
// that starts it to the end message), over the 384 blocks more.
double ConsoleSyscallsPerBlock(int baud, const FrontEnds& frontEnds);

// What zevctl does in the runs measured for it.
enum class CtlJob { kEpr2, kMach };

struct CtlFigures {
  std::string failure;  // zevctl's exit and message when it did not end well
  double wallSeconds = 0;
  IoBytes board;  // zevboard's reads and writes over the run
};

// zevctl doing `job` on a board at `baud` behind a latency timer of
// `latencyMs`: a 27C256 into EPR2, or the MACH from a patterned device's image.
CtlFigures RunCtl(CtlJob job, int baud, int latencyMs, const FrontEnds& frontEnds);

// The same for zevctl, each run counted from its start to its end.
double CtlSyscallsPerBlock(int baud, const FrontEnds& frontEnds);

// Programming and verifying the MACH (after reading it into the file it
// programs) with zevboard behind a real ser2net on loopback, reached as
// rfc2217:127.0.0.1:PORT; with ser2net's gathering of characters (its
// chardelay) as it comes, or turned off.
OperationFigures RemoteMachProgramming(int baud, bool charDelay);

enum class IdleWait {
  kMenu,        // at the main menu
  kSilentLine,  // "S" sent on a line nobody answers: waiting for the reply
  kIdentity,    // the board echoed "S" and fell silent: waiting for its identity
};

// zevprog's CPU time over `span` spent in the wait, as a share of one core.
double IdleShare(IdleWait wait, std::chrono::milliseconds span);

}  // namespace zev::bench
