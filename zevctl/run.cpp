#include "zevctl/run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/session.h"
#include "formats/jedec_image.h"
#include "platform/host_facts.h"
#include "platform/line_file.h"
#include "platform/posix_clock.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/terminal_lines.h"
#include "zevctl/board_job.h"
#include "zevctl/board_session.h"
#include "zevctl/file_guards.h"
#include "zevctl/image_file.h"
#include "zevctl/input.h"
#include "zevctl/outcome.h"
#include "zevctl/progress.h"
#include "zevctl/record.h"
#include "zevctl/trace.h"

namespace zev::ctl {

namespace {

// One board's run, as the results and the record need it.
struct BoardRun {
  std::string port;
  Outcome outcome;
  std::string started;
  double seconds = 0;
};

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The file read and convert write, or verify's --diff; the conversion's
// default is the console's name beside the JEDEC file. Empty for the other
// commands.
std::string OutputName(const Request& request) {
  if (request.command == Command::kRead) return request.file;
  if (request.diff) return *request.diff;
  if (request.command != Command::kConvert) return {};
  if (request.image) return *request.image;
  const std::filesystem::path jedec(request.file);
  return (jedec.parent_path() / ConvertedImageName(jedec.filename().string())).string();
}

// Every board on a thread of its own: the engine's waits block, each on its
// own port, so that boards run side by side. Each thread ends with its
// board's outcome, whatever happened in it.
std::vector<BoardRun> RunBoards(const Request& request, const Input& input, OutputFile* output,
                                const StopSignals& signals, const Clock& clock,
                                ProgressDisplay& display, Trace* trace) {
  std::vector<BoardRun> runs(request.ports.size());
  std::vector<std::jthread> threads;
  for (std::size_t i = 0; i < request.ports.size(); ++i) {
    threads.emplace_back([&, i] {
      BoardRun& run = runs[i];
      run.port = request.ports[i];
      run.started = NowText();
      const Micros start = clock.Now();
      run.outcome =
          RunOnSession({signals, clock, display, trace, request.timeout}, i,
                       [&](engine::Session& session, BoardWatch& watch) {
                         return RunOnBoard(request, run.port, input, session, watch, output);
                       });
      run.seconds = static_cast<double>(clock.Now() - start) / kMicrosPerSecond;
    });
  }
  threads.clear();  // joins
  return runs;
}

RecordContext ContextOf(const Request& request, const BoardRun& run, bool withBoards) {
  static const std::string host = HostName();
  static const std::string login = LoginName();
  return {run.started,   withBoards ? std::optional<std::string>(run.port) : std::nullopt,
          request.words, run.seconds,
          host,          request.operatorName.value_or(login)};
}

// "4 boards: 3 ok, 1 not_blank (/dev/ttyUSB2)": each result with its count,
// the failures with their ports, in the order they first came.
std::string Summary(const std::vector<BoardRun>& runs) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> ports;
  for (const BoardRun& run : runs) {
    const std::string& result = run.outcome.result;
    if (!ports.contains(result)) order.push_back(result);
    ports[result].push_back(run.port);
  }
  std::string line = std::to_string(runs.size()) +
                     " boards: " + std::to_string(ports.contains("ok") ? ports["ok"].size() : 0) +
                     " ok";
  for (const std::string& result : order) {
    if (result == "ok") continue;
    line += ", " + std::to_string(ports[result].size()) + " " + result + " (";
    for (std::size_t i = 0; i < ports[result].size(); ++i) {
      line += (i == 0 ? "" : ", ") + ports[result][i];
    }
    line += ")";
  }
  return line;
}

// Board by board in the order given: the result line (or JSON object) on
// standard output, failures included, so that a script finds one per
// board; warnings and the failure's detail on standard error.
void Report(const Request& request, const std::vector<BoardRun>& runs, bool withBoards) {
  const bool several = runs.size() > 1;
  for (const BoardRun& run : runs) {
    const Outcome& outcome = run.outcome;
    const std::string label = withBoards ? run.port : "zevctl";
    for (const std::string& warning : outcome.warnings) WriteError(label + ": " + warning + "\n");
    const std::string prefix = several ? run.port + ": " : std::string();
    if (request.json) {
      WriteStandardOutput(RecordLine(ContextOf(request, run, withBoards), outcome) + "\n");
    } else if (!outcome.summary.empty()) {
      WriteStandardOutput(prefix + outcome.summary + "\n");
    } else if (!outcome.Ok()) {
      WriteStandardOutput(prefix + "failed " + outcome.result + ": " +
                          FailureText(outcome.what, outcome.detail) + "\n");
    }
    if (!outcome.Ok()) WriteError(FailureLine(label, outcome) + "\n");
  }
  if (withBoards && several) WriteError(Summary(runs) + "\n");
}

// What a command did, for a record that could not follow it.
std::string DoneWords(const Request& request) {
  switch (request.command) {
    case Command::kIdentify:
      return "identified";
    case Command::kRead:
      return "read";
    case Command::kBlank:
    case Command::kCheck:
      break;
    case Command::kProgram:
      return "programmed";
    case Command::kVerify:
      return "verified";
    case Command::kErase:
      return "erased";
    case Command::kConvert:
      return "converted";
  }
  return "checked";
}

// false when a record could not be appended; each is said on standard error.
bool Log(const Request& request, LineFile* log, const std::vector<BoardRun>& runs,
         bool withBoards) {
  if (log == nullptr) return true;
  bool logged = true;
  for (const BoardRun& run : runs) {
    try {
      log->Write(RecordLine(ContextOf(request, run, withBoards), run.outcome));
    } catch (const RuntimeFailure& failure) {
      const std::string done = run.outcome.Ok() ? DoneWords(request) + ", but the" : "the";
      WriteError((withBoards ? run.port : std::string("zevctl")) + ": " + done +
                 " record could not be written: " + failure.Reason() + "\n");
      logged = false;
    }
  }
  return logged;
}

}  // namespace

int Run(const Request& request) {
  PosixClock clock;
  const bool withBoards = NeedsBoard(request);
  const std::size_t boards = withBoards ? request.ports.size() : 1;
  std::vector<BoardRun> runs;
  const auto everyBoard = [&](const Outcome& outcome) {
    runs.assign(boards, BoardRun{"", outcome, NowText(), 0});
    for (std::size_t i = 0; i < boards && withBoards; ++i) runs[i].port = request.ports[i];
  };

  // The log first, so that no board is asked for work that cannot be
  // recorded; then the files, so that no file fault reaches a board.
  std::optional<LineFile> log;
  Input input;
  std::unique_ptr<OutputFile> output;
  std::optional<Trace> trace;
  try {
    const std::string outputName = OutputName(request);
    const std::optional<SameFiles> same = FindSameFiles(request, outputName);
    if (request.log && !(same && same->logIsImage)) {
      try {
        log.emplace(*request.log, LineFile::Opening::kAppend);
      } catch (const RuntimeFailure& failure) {
        throw Refused{{ExitStatus::kFile, "log_error", "log", FromFile(failure).detail}};
      }
    }
    if (same) throw Refused{same->refusal};
    input = PrepareInput(request);
    if (input.warning) WriteError(*input.warning + "\n");
    if (request.trace && withBoards) trace.emplace(*request.trace, clock);
    if (!outputName.empty()) {
      HoldStopSignals();  // until they are handled below, so that none leaves the temporary
      output = CreateImageFile(outputName);
    }
  } catch (const Refused& refused) {
    everyBoard(Refusing(refused.refusal));
  } catch (const RuntimeFailure& failure) {
    everyBoard(Refusing(FromFile(failure)));
  }

  // From here a stop signal ends every wait, and no partial file is left.
  StopSignals signals;
  if (runs.empty()) {
    std::vector<std::string> labels = withBoards ? request.ports : std::vector<std::string>{};
    const ProgressStyle style = request.quiet || !withBoards ? ProgressStyle::kNone
                                : StandardErrorIsTerminal()  ? ProgressStyle::kTerminal
                                                             : ProgressStyle::kPlain;
    TerminalWidth width;
    ProgressDisplay display(style, clock, WriteError, labels, [&width] { return width.Columns(); });
    if (withBoards) {
      runs = RunBoards(request, input, output.get(), signals, clock, display,
                       trace ? &*trace : nullptr);
      display.Finish();
    } else {
      const Micros start = clock.Now();
      runs.push_back({"", RunWithoutBoard(request, input, output.get()), NowText(), 0});
      runs.back().seconds = static_cast<double>(clock.Now() - start) / kMicrosPerSecond;
    }
  }
  output.reset();  // an uncommitted file goes, and with it its temporary
  if (request.command == Command::kConvert) {
    for (BoardRun& run : runs) {
      run.outcome.outputName = std::filesystem::absolute(OutputName(request)).lexically_normal();
    }
  }

  int status = 0;
  for (const BoardRun& run : runs) status = std::max(status, run.outcome.status);
  if (const int signal = signals.Received(); signal != 0) status = SignalExitStatus(signal);
  try {
    Report(request, runs, withBoards);
  } catch (const RuntimeFailure& failure) {
    WriteError("zevctl: " + failure.Detail() + "\n");
    status = std::max(status, static_cast<int>(ExitStatus::kFile));
  }
  if (const std::string failure = trace ? trace->Failure() : ""; !failure.empty()) {
    WriteError("zevctl: trace: " + failure + "\n");
    status = std::max(status, static_cast<int>(ExitStatus::kFile));
  }
  if (!Log(request, log ? &*log : nullptr, runs, withBoards)) {
    status = std::max(status, static_cast<int>(ExitStatus::kFile));
  }
  return status;
}

}  // namespace zev::ctl
