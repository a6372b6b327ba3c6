// zevbench: the whole system against its goals. Runs the real binaries over
// pseudo-terminals and prints one Markdown table, each figure the median of
// several runs beside its goal. Progress goes to stderr.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/proc_stats.h"
#include "bench/records.h"
#include "bench/report.h"
#include "bench/runs.h"

namespace zev::bench {

namespace {

// Serves both as the speed of the paced runs and as the divisor of the line time they are held
// against, so the two cannot drift apart. The row texts and the progress messages spell out "9600
// baud" by hand and must follow a change here.
constexpr int kBaud = 9600;
// AddIdleRows writes this span into its rows as a literal "10 s", so change both together.
constexpr std::chrono::milliseconds kIdleSpan{10000};
// A share of one core: 0.005 is the 0.5 % in the goal column. The goal texts of the idle, memory,
// terminal, system call and unpaced rows are literals and do not follow these constants.
constexpr double kIdleGoal = 0.005;
// Wall time over line time, so 1.02 leaves 2 % for everything that is not the line: an operation
// whose line time is 11 s may take up to 11.22 s.
constexpr double kLineGoal = 1.02;
// Through ser2net the line is the same; the network and the server add a little.
constexpr double kRemoteLineGoal = 1.03;
constexpr double kMachProgramGoalSeconds = 0.3;
constexpr double kTerminalGoalBytes = 64 * 1024;
constexpr double kMemoryGoalBytes = 8 * 1024 * 1024;
constexpr double kKib = 1024;
constexpr double kMib = 1024 * 1024;

// The latency timers of the rows beside the line bound: an FTDI adapter as
// it comes, one set to 4 ms, one set to low latency.
constexpr int kLatencies[] = {16, 4, 1};
// An upper limit that is itself allowed: AddSyscallRows compares with <=, while the idle, memory,
// terminal and unpaced wall goals are strict.
constexpr double kSyscallGoal = 8;

struct Settings {
  int runs = 5;       // unpaced
  int pacedRuns = 3;  // at 9600 baud, about 95 s each, run side by side
  // There are three waits, so the default puts 15 consoles on the machine at once.
  int idleRuns = 5;   // per wait, 10 s each, all side by side
  // Another build's directory (its zevprog and zevctl) and the revision it
  // was built from: every figure of both, interleaved, and their ratios.
  std::optional<std::string> compareBuild;
  // Only a label, for the heading and the column of the other build; Parse sets it together with
  // compareBuild.
  std::string compareName;
  // Read by Measure alone. Main looks at compareBuild first, so a comparison takes no notice of
  // it.
  bool recordsOnly = false;  // the records' rows alone, a few seconds
};

constexpr const char* kUsage =
    "usage: zevbench [--runs N] [--paced-runs N] [--idle-runs N] (N >= 1)"
    " [--compare BUILD_DIR NAME] [--records]";

// Throws with the usage text as its message for an unknown word, a missing value or a count below
// 1; main prints that and exits with 1. A value that is no number at all leaves as std::stoi's own
// exception, by the same route.
Settings Parse(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Both words after --compare must exist: with argc 4 and i 1, 3 < 4 holds. With the name left
    // out argc is 3, the test fails, and the word falls through to the usage error below.
    if (word == "--compare" && i + 2 < argc) {
      settings.compareBuild = argv[++i];
      settings.compareName = argv[++i];
      continue;
    }
    if (word == "--records") {
      settings.recordsOnly = true;
      continue;
    }
    // Points at the setting the word names, so that one check and one assignment serve all three
    // counts; null marks an unknown word.
    int* target = word == "--runs"         ? &settings.runs
                  : word == "--paced-runs" ? &settings.pacedRuns
                  : word == "--idle-runs"  ? &settings.idleRuns
                                           : nullptr;
    // The order of the three tests matters: the first two guard the dereference of target and the
    // step to argv[++i] in the third. The value is stored before it is compared, which does no
    // harm because a rejected one ends the parse.
    if (target == nullptr || i + 1 == argc || (*target = std::stoi(argv[++i])) < 1) {
      throw std::invalid_argument(kUsage);
    }
  }
  return settings;
}

// Runs `count` copies of `job` side by side, each in a thread of its own.
template <typename T>
std::vector<T> Parallel(int count, const std::function<T()>& job) {
  // All copies are started before the first result is awaited, which is what makes them overlap.
  // Results come back in the order of starting, not of finishing.
  std::vector<std::future<T>> pending;
  // launch::async is needed: under the default policy the library may defer a job until get(), and
  // the copies could then run one after the other.
  for (int i = 0; i < count; ++i) pending.push_back(std::async(std::launch::async, job));
  std::vector<T> results;
  // get() rethrows what a job threw. The futures still pending then wait for their threads as they
  // are destroyed, so the exception leaves here only after the other copies have ended.
  for (std::future<T>& result : pending) results.push_back(result.get());
  return results;
}

std::string Runs(int n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); }

// One operation over every run: the runs where it ended well, and what the
// others showed instead.
struct Outcomes {
  // Medians are taken over these alone; a failed run takes no part in them and shows up through
  // FailureNote or FailedRow.
  std::vector<OperationFigures> ok;
  std::vector<std::string> failures;

  // Empty when no run ended well, so callers test ok.empty() before they take a median of the
  // result.
  std::vector<double> Each(const std::function<double(const OperationFigures&)>& figure) const {
    std::vector<double> values;
    for (const OperationFigures& f : ok) values.push_back(figure(f));
    return values;
  }
  // What to say of the failed runs, after the figures of the others.
  std::string FailureNote() const {
    // Quotes the first failure only and counts the rest: one failure beside two good runs gives ";
    // 1 of 3 runs failed:" and its text. The leading semicolon lets callers append the note, empty
    // or not, to a finished sentence.
    if (failures.empty()) return {};
    return "; " + std::to_string(failures.size()) + " of " +
           std::to_string(failures.size() + ok.size()) + " runs failed: \"" + failures.front() +
           "\"";
  }
};

// Sorts into two groups rather than by size: an empty failure text is the mark of a run that ended
// well. Order within each group is kept.
Outcomes Sort(const std::vector<OperationFigures>& figures) {
  Outcomes outcomes;
  for (const OperationFigures& f : figures) {
    if (f.failure.empty()) {
      outcomes.ok.push_back(f);
    } else {
      outcomes.failures.push_back(f.failure);
    }
  }
  return outcomes;
}

// Picks one operation out of several runs. The index is that of Operations(), so every run must
// hold its operations in that same order, including an entry for one that failed; the access is
// not range-checked.
Outcomes Collect(const std::vector<RunFigures>& runs, std::size_t op) {
  std::vector<OperationFigures> figures;
  for (const RunFigures& run : runs) figures.push_back(run.operations[op]);
  return Sort(figures);
}

// The row of an operation that failed in every run.
Row FailedRow(std::string figure, const Outcomes& outcomes, std::string goal) {
  // Must be read before the row is built: the initializers run from left to right, and goal has
  // been moved from by the time the verdict is filled in.
  const bool hasGoal = !goal.empty();
  // front() needs at least one failure. Callers come here only when ok is empty, and with run
  // counts of 1 or more that means every run failed. Without a goal the verdict stays empty
  // instead of false.
  return {std::move(figure), "fails: " + outcomes.failures.front(), std::move(goal),
          hasGoal ? std::optional<bool>(false) : std::nullopt,
          "in all " + Runs(static_cast<int>(outcomes.failures.size()))};
}

// Adds both directions as counted at the board, because the line time is worked out from one total
// of characters.
double Characters(const OperationFigures& f) {
  return static_cast<double>(f.board.read + f.board.written);
}

// Takes a share, not a percentage: 0.005 becomes "0.500 %".
std::string Percent(double share) { return Fixed(share * 100, 3) + " %"; }

std::string Kib(double bytes) { return Fixed(bytes / kKib, 1) + " KiB"; }

void AddIdleRows(std::vector<Row>& rows, const Settings& s, const std::vector<double>& menu,
                 const std::vector<double>& silent, const std::vector<double>& identity) {
  // Holds references to the caller's vectors, so nothing is copied; the table lives only as long
  // as this call.
  const struct {
    const char* figure;
    const std::vector<double>& shares;
  } kIdle[] = {
      {"idle: CPU at the main menu", menu},
      {"idle: CPU waiting for the reply to \"S\" on a line nobody answers", silent},
      {"idle: CPU waiting for the identity after the echo of \"S\" (`--silent-after S`)", identity},
  };
  for (const auto& idle : kIdle) {
    const double median = Median(idle.shares);
    rows.push_back({idle.figure, Percent(median) + " of a core", "< 0.5 %", median < kIdleGoal,
                    "median of " + Runs(s.idleRuns) + " of 10 s"});
  }
}

// Wall time over line time of one operation at 9600 baud, against `goal`
// where it has one.
Row LineRow(const std::string& figure, const OperationInfo& info, const Outcomes& outcomes,
            std::optional<double> goal, std::string_view who = "the console") {
  // An empty text is how FailedRow recognises a row without a goal, so it has to stay empty when
  // goal is unset.
  const std::string goalText = goal ? "<= " + Fixed(*goal, 2) : "";
  if (outcomes.ok.empty()) return FailedRow(figure, outcomes, goalText);
  // The bound of one run comes from the characters that run really moved, not from the protocol's
  // count, so a run that sent more is measured against a longer line time.
  const auto bound = [&](const OperationFigures& f) {
    return LineSeconds(static_cast<std::int64_t>(Characters(f)), kBaud, info.boardSeconds);
  };
  // The median of the ratios, not the ratio of the medians. Dividing the wall and line times shown
  // in the detail can therefore give a slightly different number.
  const double ratio =
      Median(outcomes.Each([&](const OperationFigures& f) { return f.wallSeconds / bound(f); }));
  const double wall = Median(outcomes.Each([](const auto& f) { return f.wallSeconds; }));
  const auto chars = static_cast<std::int64_t>(Median(outcomes.Each(Characters)));
  // Only for the detail text, which spells the sum out: characters x 11 bits at 9600 baud, plus
  // the erase time where there is one. For example, 9600 characters without an erase take 11 s.
  const double line = LineSeconds(chars, kBaud, info.boardSeconds);
  std::string detail = "wall " + Fixed(wall, 2) + " s / line " + Fixed(line, 2) +
                       " s: " + std::to_string(chars) + " characters";
  // The expected count is named only when the measured one differs, so its presence in a row is a
  // sign that the traffic was not what the protocol predicts.
  if (chars != info.wire.Total()) {
    detail += " (the protocol counts " + std::to_string(info.wire.Total()) + ")";
  }
  detail += " x 11 bits at 9600 baud";
  if (info.boardSeconds > 0) detail += " + " + Fixed(info.boardSeconds * 1000, 0) + " ms erase";
  detail += "; " + std::string(who) + " adds " + Fixed((wall - line) * 1000, 0) +
            " ms; median of " + Runs(static_cast<int>(outcomes.ok.size())) + outcomes.FailureNote();
  // The verdict rests on the median of the runs that ended well; failed ones are reported in the
  // detail. With no goal there is no verdict at all.
  return {figure, Fixed(ratio, 3), goalText,
          goal ? std::optional<bool>(ratio <= *goal) : std::nullopt, detail};
}

// Every operation gets a row from the paced runs, judged by kLineGoal. The two ser2net sets cover
// programming the MACH only, and the one with the default chardelay is given for information,
// without a goal.
void AddLineRows(std::vector<Row>& rows, const std::vector<RunFigures>& paced,
                 const std::vector<OperationFigures>& remote,
                 const std::vector<OperationFigures>& remoteGathering) {
  const auto ops = Operations();
  for (std::size_t op = 0; op < ops.size(); ++op) {
    const std::string figure =
        "9600 baud: " + std::string(ops[op].name) + ", wall time / line time";
    rows.push_back(LineRow(figure, ops[op], Collect(paced, op), kLineGoal));
  }
  const std::string what = std::string(ops[kProgramMach].name) + ", wall time / line time";
  rows.push_back(
      LineRow("9600 baud through ser2net on loopback (`rfc2217:`, `chardelay: false`): " + what,
              ops[kProgramMach], Sort(remote), kRemoteLineGoal));
  rows.push_back(
      LineRow("9600 baud through ser2net on loopback (`rfc2217:`, its default "
              "chardelay): " +
                  what,
              ops[kProgramMach], Sort(remoteGathering), std::nullopt));
}

void AddUnpacedRows(std::vector<Row>& rows, const std::vector<RunFigures>& unpaced) {
  const auto ops = Operations();
  for (std::size_t op = 0; op < ops.size(); ++op) {
    const std::string figure = "unpaced: " + std::string(ops[op].name);
    // Only programming the MACH has a goal here; the empty text turns off the verdict further down
    // and in FailedRow.
    const std::string goal = op == kProgramMach ? "wall < 0.3 s" : "";
    const Outcomes outcomes = Collect(unpaced, op);
    if (outcomes.ok.empty()) {
      rows.push_back(FailedRow(figure, outcomes, goal));
      continue;
    }
    // The four medians are taken independently and may come from different runs, so the figures
    // per character are quotients of medians.
    const double wall = Median(outcomes.Each([](const auto& f) { return f.wallSeconds; }));
    const double board = Median(outcomes.Each([](const auto& f) { return f.boardSeconds; }));
    const double cpu = Median(outcomes.Each([](const auto& f) { return f.cpuSeconds; }));
    const double chars = Median(outcomes.Each(Characters));
    // Times are in seconds, hence the factor 1e6 for microseconds: 0.05 s over 10000 characters is
    // 5 us each. The goal needs a wall time under the limit and also no failed run, so one failure
    // among several good runs misses it.
    rows.push_back({figure,
                    Fixed(board * 1000, 1) + " ms at the board, " + Fixed(cpu * 1000, 1) +
                        " ms CPU (" + Fixed(wall, 3) + " s wall)",
                    goal,
                    goal.empty() ? std::nullopt
                                 : std::optional<bool>(wall < kMachProgramGoalSeconds &&
                                                       outcomes.failures.empty()),
                    "the board's first byte in to its last byte out, its counters read every "
                    "0.1 ms; per character: " +
                        Fixed(board / chars * 1e6, 2) + " us at the board, " +
                        Fixed(cpu / chars * 1e6, 2) + " us CPU (" + Fixed(chars, 0) +
                        " characters); wall: the key to the end message seen, on the 30 ms grid "
                        "of the console's render interval; median of " +
                        Runs(static_cast<int>(outcomes.ok.size())) + outcomes.FailureNote()});
  }
}

void AddTerminalRows(std::vector<Row>& rows, const std::vector<RunFigures>& unpaced,
                     const std::vector<RunFigures>& paced) {
  const auto ops = Operations();
  const auto bytes = [](const OperationFigures& f) { return static_cast<double>(f.terminalBytes); };
  for (std::size_t op = 0; op < ops.size(); ++op) {
    // Only reading the MACH is judged; the other operations go through the same sums but their
    // verdict is dropped.
    const bool hasGoal = op == kReadMach;
    std::string measured;
    std::string notes;
    // Starts true and can only be turned false, so the goal is met when the unpaced and the paced
    // runs both meet it.
    bool met = true;
    // Pointers keep the runs from being copied. std::pair deduces const char* for both literals,
    // which gives the two elements the one type that a braced list in a range-for needs.
    for (const auto& [runs, where] :
         {std::pair{&unpaced, "unpaced"}, std::pair{&paced, "at 9600 baud"}}) {
      const Outcomes outcomes = Collect(*runs, op);
      // Joins the two parts with a comma. It stands before the failure branch so that a failed set
      // is separated from the other one as well.
      if (!measured.empty()) measured += ", ";
      if (outcomes.ok.empty()) {
        measured += std::string("fails ") + where;
        met = false;
        continue;
      }
      const double median = Median(outcomes.Each(bytes));
      measured += Kib(median) + " " + where;
      // A median below the limit is not enough: a single failed run in either set also misses the
      // goal.
      met = met && median < kTerminalGoalBytes && outcomes.failures.empty();
      if (!outcomes.failures.empty())
        notes += " (" + std::string(where) + outcomes.FailureNote() + ")";
    }
    rows.push_back({"terminal output: " + std::string(ops[op].name), measured,
                    hasGoal ? "< 64 KiB" : "", hasGoal ? std::optional<bool>(met) : std::nullopt,
                    "bytes zevprog wrote to its terminal from the menu key to the end message; "
                    "medians" +
                        notes});
  }
}

// The columns show the two medians, but the verdict uses the largest peak of all runs, so one run
// above 8 MiB misses the goal even when both medians are well below it.
void AddMemoryRow(std::vector<Row>& rows, const std::vector<RunFigures>& unpaced,
                  const std::vector<RunFigures>& paced) {
  std::vector<double> fast;
  std::vector<double> slow;
  double most = 0;
  // Pairs each set of runs with the vector it fills, while the maximum runs on across both sets.
  for (const auto& [runs, values] : {std::pair{&unpaced, &fast}, std::pair{&paced, &slow}}) {
    for (const RunFigures& run : *runs) {
      values->push_back(static_cast<double>(run.peakResidentBytes));
      most = std::max(most, values->back());
    }
  }
  rows.push_back({"memory: zevprog's peak resident size over the four operations",
                  Fixed(Median(fast) / kMib, 2) + " MiB unpaced, " + Fixed(Median(slow) / kMib, 2) +
                      " MiB at 9600 baud",
                  "< 8 MiB", most < kMemoryGoalBytes,
                  "VmHWM from /proc/pid/status before Q; largest of all runs " +
                      Fixed(most / kMib, 2) + " MiB"});
}

// The figures of a zevctl run as the line rows read them.
OperationFigures AsOperation(const CtlFigures& ctl) {
  // Copies just the three fields that Sort and LineRow read. CPU time, board time and terminal
  // bytes are not filled, so the result is no use for the unpaced or terminal rows.
  OperationFigures figures;
  figures.failure = ctl.failure;
  figures.wallSeconds = ctl.wallSeconds;
  figures.board = ctl.board;
  return figures;
}

// zevctl's runs of one job at each latency timer, 0 (none) first.
struct CtlLatencies {
  std::vector<std::pair<int, CtlFigures>> epr2;
  std::vector<std::pair<int, CtlFigures>> mach;
};

// Compares the two programming jobs across front ends and latency timers. None of these rows has a
// goal. The zevprog row without a timer reuses the paced runs, while a row with a timer rests on a
// single run and so reads "median of 1 run".
void AddLatencyRows(std::vector<Row>& rows, const std::vector<RunFigures>& paced,
                    const std::vector<std::pair<int, RunFigures>>& console,
                    const CtlLatencies& ctl) {
  const auto ops = Operations();
  // Index 1 is programming the 27C256 in EPR2, the job that the epr2 runs of zevctl do; Figures
  // relies on the same index. Reordering Operations() would pair these runs with the wrong line
  // time.
  for (const std::size_t op : {std::size_t{1}, kProgramMach}) {
    const std::string what = std::string(ops[op].name) + ", wall time / line time";
    rows.push_back(LineRow("9600 baud, zevprog: " + what + " (no latency timer)", ops[op],
                           Collect(paced, op), std::nullopt));
    for (const auto& [latency, run] : console) {
      rows.push_back(
          LineRow("9600 baud, zevprog, adapter latency " + std::to_string(latency) + " ms: " + what,
                  ops[op], Collect({run}, op), std::nullopt));
    }
    // Anything but kProgramMach selects the EPR2 runs, which is right only while the outer loop
    // visits these two operations.
    for (const auto& [latency, run] : op == kProgramMach ? ctl.mach : ctl.epr2) {
      const std::string timer = latency == 0
                                    ? " (no latency timer)"
                                    : ", adapter latency " + std::to_string(latency) + " ms";
      rows.push_back(LineRow("9600 baud, zevctl" + timer + ": " + what, ops[op],
                             Sort({AsOperation(run)}), std::nullopt, "zevctl"));
    }
  }
}

// Taking the difference of two chip sizes cancels the calls that do not depend on size, such as
// those at start-up. A 27C256 holds 32768 bytes and a 27C64 8192, so the 24576 bytes more over 384
// blocks make 64 bytes a block.
void AddSyscallRows(std::vector<Row>& rows, double console, double ctl) {
  for (const auto& [who, perBlock, span] :
       {std::tuple{"zevprog", console, "from the key that starts it to the end message"},
        std::tuple{"zevctl", ctl, "over the whole run"}}) {
    rows.push_back(
        {std::string("system calls per block: ") + who + " programs an EPROM (EPR2) at 9600 baud",
         Fixed(perBlock, 2), "<= 8", perBlock <= kSyscallGoal,
         std::string("strace -c -f attached, ") + span +
             ": a 27C256 less a 27C64, over the 384 blocks more"});
  }
}

void AddRecordRows(std::vector<Row>& rows, const RecordsCost& sqlite, const RecordsCost& postgres) {
  for (const auto& [where, cost] :
       {std::pair{"an SQLite file (write-ahead journal, each commit synced)", &sqlite},
        std::pair{"PostgreSQL on loopback (a server of the benchmark's own, each commit synced)",
                  &postgres}}) {
    const std::string figure = std::string(
                                   "records: a part's row and serial number, then its "
                                   "end, on ") +
                               where;
    // A database that cannot be measured becomes a row with the reason in its last column and no
    // verdict; the rest of the table is still printed.
    if (!cost->failure.empty()) {
      rows.push_back({figure, "fails", "", std::nullopt, cost->failure});
      continue;
    }
    rows.push_back({figure, Fixed(cost->secondsPerPart * 1000, 2) + " ms a part", "", std::nullopt,
                    "StartPart (the serial number and the row in one transaction) and EndPart, " +
                        std::to_string(cost->parts) + " parts one after the other, median of " +
                        Runs(cost->runs) + "; a 27C256 takes 41 s to program at 9600 baud"});
  }
}

// Each size yields two rows, stats and history, or a single failure row that stands for both.
void AddReportMemoryRows(std::vector<Row>& rows, const std::vector<ReportMemory>& memories) {
  for (const ReportMemory& memory : memories) {
    const std::string over = " over " + std::to_string(memory.parts) + " parts (SQLite)";
    if (!memory.failure.empty()) {
      rows.push_back({"records: peak memory of zevctl's reports" + over, "fails", "", std::nullopt,
                      memory.failure});
      continue;
    }
    const std::string how = "the child's ru_maxrss once it ended; each part with a record of 1 KB";
    rows.push_back({"records: peak memory of zevctl stats" + over,
                    Fixed(memory.statsBytes / kMib, 1) + " MiB", "", std::nullopt,
                    how + ", which stats does not read"});
    rows.push_back({"records: peak memory of zevctl history --json >/dev/null" + over,
                    Fixed(memory.historyBytes / kMib, 1) + " MiB", "", std::nullopt,
                    how + ", each printed"});
  }
}

std::string Today() {
  // localtime returns a pointer to a static object that a later call overwrites, so the text is
  // made from it at once. The time is local, with its zone printed.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::ostringstream text;
  text << std::put_time(std::localtime(&now), "%Y-%m-%d %H:%M %Z");
  return text.str();
}

// Starts `job` in a thread of its own.
template <typename Job>
auto Async(Job job) {
  // The caller must keep the returned future: one from std::async waits in its destructor, so
  // dropping it would run the job to its end on the spot and nothing would overlap.
  return std::async(std::launch::async, std::move(job));
}

// Works in phases: the records' costs and the reports' memory first, then the unpaced runs one at
// a time, so that they do not compete with each other for the CPU, and last everything paced or
// idle at once. Nothing goes to stdout until all results are in, so an exception on the way leaves
// no partial table.
int Measure(const Settings& settings) {
  // Alone, before the boards load the machine.
  std::cerr << "zevbench: the records' cost per part, SQLite and PostgreSQL\n";
  const RecordsCost sqlite = SqliteCostPerPart();
  const RecordsCost postgres = PostgresCostPerPart();
  std::cerr << "zevbench: the reports' memory over 2000 and 20000 parts\n";
  // Two sizes a factor of ten apart show whether a report's memory grows with the number of parts.
  const std::vector<ReportMemory> reports = {SqliteReportMemory(2000), SqliteReportMemory(20000)};
  // Leaves before any console or board run is started, which is what keeps --records short.
  if (settings.recordsOnly) {
    std::vector<Row> rows;
    AddRecordRows(rows, sqlite, postgres);
    AddReportMemoryRows(rows, reports);
    std::cout << "Measured " << Today() << " on " << std::thread::hardware_concurrency()
              << " cores (" << CpuModel() << "), " << ZEV_BUILD_TYPE << " build.\n\n"
              << MarkdownTable(rows);
    return 0;
  }
  std::cerr << "zevbench: " << Runs(settings.runs) << " unpaced, one after the other\n";
  std::vector<RunFigures> unpaced;
  // Baud 0 stands for unpaced, latency 0 for no timer, and the empty braces for the front ends of
  // this build.
  for (int i = 0; i < settings.runs; ++i) unpaced.push_back(RunOperations(0, 0, {}));

  std::cerr << "zevbench: " << Runs(settings.pacedRuns) << " at 9600 baud, the latency runs, "
            << "the system call counts and " << 3 * settings.idleRuns
            << " idle consoles, side by side (about 100 s)\n";
  // Nests two levels of threads: one that collects the results, and under it one for each console.
  // wait is captured by value because it is a parameter that is gone once the lambda returns;
  // settings belongs to the caller and outlives the futures.
  auto idle = [&](IdleWait wait) {
    return Async([&settings, wait] {
      return Parallel<double>(settings.idleRuns, [wait] { return IdleShare(wait, kIdleSpan); });
    });
  };
  auto menu = idle(IdleWait::kMenu);
  auto silent = idle(IdleWait::kSilentLine);
  auto identity = idle(IdleWait::kIdentity);
  // Built like idle above. Both variants start pacedRuns copies, which is the "2 x" in the
  // heading.
  auto remote = [&settings](bool charDelay) {
    return Async([&settings, charDelay] {
      return Parallel<OperationFigures>(
          settings.pacedRuns, [charDelay] { return RemoteMachProgramming(kBaud, charDelay); });
    });
  };
  auto remoteImmediate = remote(false);
  auto remoteGathering = remote(true);
  std::vector<std::pair<int, std::future<RunFigures>>> consoleLatency;
  for (const int latency : kLatencies) {
    consoleLatency.emplace_back(latency,
                                Async([latency] { return RunOperations(kBaud, latency, {}); }));
  }
  std::vector<std::tuple<int, std::future<CtlFigures>, std::future<CtlFigures>>> ctlLatency;
  // 0 comes first so that the zevctl rows open with the run that has no timer. Both jobs are
  // started for each latency, which makes eight runs.
  for (const int latency : {0, 16, 4, 1}) {
    ctlLatency.emplace_back(latency,
                            Async([latency] { return RunCtl(CtlJob::kEpr2, kBaud, latency, {}); }),
                            Async([latency] { return RunCtl(CtlJob::kMach, kBaud, latency, {}); }));
  }
  auto consoleCalls = Async([] { return ConsoleSyscallsPerBlock(kBaud, {}); });
  auto ctlCalls = Async([] { return CtlSyscallsPerBlock(kBaud, {}); });
  // Runs on this thread and blocks until the paced runs are done. It has to come after the futures
  // above have been started, or they would not share the same 100 s.
  const std::vector<RunFigures> paced =
      Parallel<RunFigures>(settings.pacedRuns, [] { return RunOperations(kBaud, 0, {}); });

  std::vector<std::pair<int, RunFigures>> console;
  // get() empties a future, so each is read once and its result moved into a plain vector that the
  // row functions can go through again, once for each operation.
  for (auto& [latency, run] : consoleLatency) console.emplace_back(latency, run.get());
  CtlLatencies ctl;
  for (auto& [latency, epr2, mach] : ctlLatency) {
    ctl.epr2.emplace_back(latency, epr2.get());
    ctl.mach.emplace_back(latency, mach.get());
  }

  std::vector<Row> rows;
  // The rows appear in the order of these calls. Each get() waits for its set and rethrows a
  // failure from its threads, which ends the whole measurement.
  AddIdleRows(rows, settings, menu.get(), silent.get(), identity.get());
  AddLineRows(rows, paced, remoteImmediate.get(), remoteGathering.get());
  AddLatencyRows(rows, paced, console, ctl);
  AddSyscallRows(rows, consoleCalls.get(), ctlCalls.get());
  AddUnpacedRows(rows, unpaced);
  AddTerminalRows(rows, unpaced, paced);
  AddMemoryRow(rows, unpaced, paced);
  AddRecordRows(rows, sqlite, postgres);
  AddReportMemoryRows(rows, reports);

  std::cout << "Measured " << Today() << " on " << std::thread::hardware_concurrency() << " cores ("
            << CpuModel() << "), " << ZEV_BUILD_TYPE << " build. A run is one zevboard (130 board, "
            << "27C256 with data in EPR1, blank 27C256 in EPR2, MACH with data) and one zevprog "
            << "doing the four operations in turn, each on the file the one before wrote; "
            << Runs(settings.runs) << " unpaced one after the other, then "
            << Runs(settings.pacedRuns) << " at 9600 baud side by side with one run behind each "
            << "latency timer, zevctl's runs, the system call counts, " << 3 * settings.idleRuns
            << " idle consoles and 2 x " << Runs(settings.pacedRuns)
            << " of the MACH through ser2net (the MACH read, then programmed). CPU times are "
            << (ExactCpuTimes() ? "the scheduler's exact sums (/proc/pid/task/*/sched)"
                                : "utime+stime from /proc/pid/stat, in ticks of 10 ms")
            << ".\n\n"
            << MarkdownTable(rows);
  return 0;
}

// The figures that two builds are compared by, one build's.
struct Comparable {
  std::vector<RunFigures> unpaced;
  std::vector<RunFigures> paced;
  // System calls per block, the same quantity that AddSyscallRows prints.
  double consoleCalls = 0;
  double ctlCalls = 0;
  CtlFigures ctlEpr2;
  CtlFigures ctlMach;
};

// Each figure by name, in the table's order: medians, and the line ratios
// over each run's own line time.
std::vector<std::pair<std::string, double>> Figures(const Comparable& c) {
  std::vector<std::pair<std::string, double>> figures;
  const auto ops = Operations();
  // Gives 0 when no run ended well, which Compare shows as 0.000, with a dash for the ratio if it
  // is the other build's. f is a plain function pointer, so only lambdas without captures fit.
  const auto median = [](const Outcomes& o, double (*f)(const OperationFigures&)) {
    return o.ok.empty() ? 0.0 : Median(o.Each(f));
  };
  const auto ratio = [](const OperationFigures& f, const OperationInfo& info) {
    return f.wallSeconds /
           LineSeconds(static_cast<std::int64_t>(Characters(f)), kBaud, info.boardSeconds);
  };
  for (std::size_t op = 0; op < ops.size(); ++op) {
    const std::string name(ops[op].name);
    const Outcomes fast = Collect(c.unpaced, op);
    figures.emplace_back(
        "unpaced: " + name + ", ms at the board",
        1000 * median(fast, [](const OperationFigures& f) { return f.boardSeconds; }));
    figures.emplace_back(
        "unpaced: " + name + ", ms CPU",
        1000 * median(fast, [](const OperationFigures& f) { return f.cpuSeconds; }));
    const Outcomes slow = Collect(c.paced, op);
    // This lambda needs op and so captures, which the median helper cannot take; the check for no
    // good run is repeated here for that reason.
    figures.emplace_back("9600 baud, zevprog: " + name + ", wall / line",
                         slow.ok.empty() ? 0.0 : Median(slow.Each([&](const OperationFigures& f) {
                           return ratio(f, ops[op]);
                         })));
  }
  // A single run and no median. ComparablePaced has already thrown if that run failed, so its wall
  // time and characters are those of a completed job.
  figures.emplace_back("9600 baud, zevctl: program a 27C256 (EPR2), wall / line",
                       ratio(AsOperation(c.ctlEpr2), ops[1]));
  figures.emplace_back("9600 baud, zevctl: program and verify the MACH, wall / line",
                       ratio(AsOperation(c.ctlMach), ops[kProgramMach]));
  figures.emplace_back("system calls per EPR2 block at 9600 baud: zevprog", c.consoleCalls);
  figures.emplace_back("system calls per EPR2 block at 9600 baud: zevctl", c.ctlCalls);
  return figures;
}

// Takes the finished unpaced runs and adds the paced half of one build. The four single jobs start
// first, then the paced runs occupy the calling thread. frontEnds is captured by value, so each
// job has its own copy of the paths.
Comparable ComparablePaced(const Settings& settings, const FrontEnds& frontEnds,
                           std::vector<RunFigures> unpaced) {
  Comparable c;
  c.unpaced = std::move(unpaced);
  auto consoleCalls = Async([frontEnds] { return ConsoleSyscallsPerBlock(kBaud, frontEnds); });
  auto ctlCalls = Async([frontEnds] { return CtlSyscallsPerBlock(kBaud, frontEnds); });
  auto epr2 = Async([frontEnds] { return RunCtl(CtlJob::kEpr2, kBaud, 0, frontEnds); });
  auto mach = Async([frontEnds] { return RunCtl(CtlJob::kMach, kBaud, 0, frontEnds); });
  c.paced = Parallel<RunFigures>(settings.pacedRuns,
                                 [frontEnds] { return RunOperations(kBaud, 0, frontEnds); });
  c.consoleCalls = consoleCalls.get();
  c.ctlCalls = ctlCalls.get();
  c.ctlEpr2 = epr2.get();
  c.ctlMach = mach.get();
  // A failed zevctl run ends the comparison, since Figures uses it without looking at failure.
  // Failed zevprog operations do not: they drop out of the medians.
  for (const CtlFigures* run : {&c.ctlEpr2, &c.ctlMach}) {
    if (!run->failure.empty()) throw std::runtime_error("zevctl: " + run->failure);
  }
  return c;
}

int Compare(const Settings& settings) {
  // Needs compareBuild to be set, which Main checks before it calls this.
  const FrontEnds other{*settings.compareBuild + "/zevprog", *settings.compareBuild + "/zevctl"};
  std::cerr << "zevbench: " << Runs(settings.runs) << " unpaced of each build, interleaved\n";
  std::vector<RunFigures> thisUnpaced;
  std::vector<RunFigures> otherUnpaced;
  // The builds take turns, so a slow change in the machine's speed falls on both instead of
  // favouring one.
  for (int i = 0; i < settings.runs; ++i) {
    thisUnpaced.push_back(RunOperations(0, 0, {}));
    otherUnpaced.push_back(RunOperations(0, 0, other));
  }
  std::cerr << "zevbench: " << Runs(settings.pacedRuns)
            << " at 9600 baud of each build and the system call counts, side by side\n";
  // Both builds' paced halves run at the same time, the other one in a thread and this one on the
  // line below. The captured locals are declared earlier than the future, so they outlive the
  // thread even if this tree's half throws.
  auto otherPaced = Async([&] { return ComparablePaced(settings, other, otherUnpaced); });
  const Comparable mine = ComparablePaced(settings, {}, thisUnpaced);
  const Comparable theirs = otherPaced.get();

  const auto a = Figures(mine);
  const auto b = Figures(theirs);
  std::cout << "Compared " << Today() << " on " << std::thread::hardware_concurrency()
            << " cores: this tree against " << settings.compareName
            << " (zevprog and zevctl of each; zevboard of this tree for both), "
            << Runs(settings.runs) << " unpaced of each interleaved, " << Runs(settings.pacedRuns)
            << " at 9600 baud of each side by side; medians.\n\n"
            << "| Figure | this tree | " << settings.compareName << " | ratio |\n"
            << "|---|---|---|---|\n";
  // Pairs the lists by index, which holds because Figures returns the same names in the same order
  // for both.
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The ratio is this tree over the other, so below 1 means this tree needs less: 90 against 100
    // prints 0.900. A 0 from the other build gives a dash instead of a division by zero.
    std::cout << "| " << a[i].first << " | " << Fixed(a[i].second, 3) << " | "
              << Fixed(b[i].second, 3) << " | "
              << (b[i].second > 0 ? Fixed(a[i].second / b[i].second, 3) : std::string("-"))
              << " |\n";
  }
  return 0;
}

int Main(int argc, char** argv) {
  const Settings settings = Parse(argc, argv);
  return settings.compareBuild ? Compare(settings) : Measure(settings);
}

}  // namespace

}  // namespace zev::bench

// The one place where errors end up, from a wrong argument to a failed run in a thread: the
// message goes to stderr and the exit status is 1. A goal that is missed is no error and still
// returns 0.
int main(int argc, char** argv) {
  try {
    return zev::bench::Main(argc, argv);
  } catch (const std::exception& failure) {
    std::cerr << "zevbench: " << failure.what() << "\n";
    return 1;
  }
}
