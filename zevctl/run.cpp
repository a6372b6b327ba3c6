#include "zevctl/run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "engine/session.h"
#include "formats/jedec_image.h"
#include "platform/append_line.h"
#include "platform/named_port.h"
#include "platform/poll_waiter.h"
#include "platform/posix_clock.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "zevctl/board_job.h"
#include "zevctl/image_file.h"
#include "zevctl/input.h"
#include "zevctl/outcome.h"
#include "zevctl/progress.h"
#include "zevctl/record.h"

namespace zev::ctl {

namespace {

// One board's run, as the results and the record need it.
struct BoardRun {
  std::string port;
  Outcome outcome;
  std::string started;
  double seconds = 0;
};

std::string Now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return Rfc3339(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

Outcome Refusing(const Refusal& refusal) {
  Outcome outcome;
  outcome.status = static_cast<int>(refusal.status);
  outcome.result = refusal.result;
  outcome.what = refusal.what;
  outcome.detail = refusal.detail;
  return outcome;
}

Outcome Signalled(int status) {
  Outcome outcome;
  outcome.status = status;
  outcome.result = "signal";
  outcome.what = "stopped";
  outcome.detail = status == 128 + 15 ? "SIGTERM" : "SIGINT";
  return outcome;
}

// The file read and convert write; the conversion's default is the
// console's name beside the JEDEC file.
std::string OutputName(const Request& request) {
  if (request.command == Command::kRead) return request.file;
  if (request.image) return *request.image;
  const std::filesystem::path jedec(request.file);
  return (jedec.parent_path() / ConvertedImageName(jedec.filename().string())).string();
}

// Every board on a thread of its own: the engine's waits block, each on its
// own port, so that boards run side by side.
std::vector<BoardRun> RunBoards(const Request& request, const Input& input, OutputFile* output,
                                const StopSignals& signals, const Clock& clock,
                                ProgressDisplay& display) {
  std::vector<BoardRun> runs(request.ports.size());
  std::vector<std::jthread> threads;
  for (std::size_t i = 0; i < request.ports.size(); ++i) {
    threads.emplace_back([&, i] {
      BoardRun& run = runs[i];
      run.port = request.ports[i];
      run.started = Now();
      const Micros start = clock.Now();
      try {
        PollWaiter waiter(clock, signals);
        NamedPortOpener opener(clock, waiter, &waiter, request.timeout);
        engine::Session session(opener, waiter, clock, request.timeout);
        BoardWatch watch(display, i, clock);
        run.outcome = RunOnBoard(request, run.port, input, session, watch, output);
      } catch (const ProgramExit& exit) {
        run.outcome = Signalled(exit.Status());
      }
      run.seconds = static_cast<double>(clock.Now() - start) / kMicrosPerSecond;
    });
  }
  threads.clear();  // joins
  return runs;
}

// Board by board in the order given, each result line or failure line
// where the board's turn comes.
void Report(const Request& request, const std::vector<BoardRun>& runs, bool withBoards) {
  const bool several = runs.size() > 1;
  for (const BoardRun& run : runs) {
    const std::optional<std::string> port =
        withBoards ? std::optional<std::string>(run.port) : std::nullopt;
    if (request.json) {
      WriteStandardOutput(RecordLine({run.started, port, request.words, run.seconds}, run.outcome) +
                          "\n");
    } else if (!run.outcome.summary.empty()) {
      WriteStandardOutput((several ? run.port + ": " : std::string()) + run.outcome.summary + "\n");
    }
    if (!run.outcome.Ok()) WriteError(FailureLine(port.value_or("zevctl"), run.outcome) + "\n");
  }
}

// false when a line could not be appended; that is said on standard error.
bool Log(const Request& request, const std::vector<BoardRun>& runs, bool withBoards) {
  if (!request.log) return true;
  bool logged = true;
  for (const BoardRun& run : runs) {
    const std::optional<std::string> port =
        withBoards ? std::optional<std::string>(run.port) : std::nullopt;
    try {
      AppendLine(*request.log,
                 RecordLine({run.started, port, request.words, run.seconds}, run.outcome));
    } catch (const RuntimeFailure& failure) {
      WriteError("zevctl: log: " + std::string(failure.what()) + "\n");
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
    runs.assign(boards, BoardRun{"", outcome, Now(), 0});
    for (std::size_t i = 0; i < boards && withBoards; ++i) runs[i].port = request.ports[i];
  };

  Input input;
  std::unique_ptr<OutputFile> output;
  try {
    input = PrepareInput(request);
    if (request.command == Command::kRead || request.command == Command::kConvert) {
      output = CreateImageFile(OutputName(request));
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
    ProgressDisplay display(style, clock, WriteError, labels);
    if (withBoards) {
      runs = RunBoards(request, input, output.get(), signals, clock, display);
      display.Finish();
    } else {
      const Micros start = clock.Now();
      runs.push_back({"", RunWithoutBoard(request, input, output.get()), Now(), 0});
      runs.back().seconds = static_cast<double>(clock.Now() - start) / kMicrosPerSecond;
    }
  }
  output.reset();  // an uncommitted file goes, and with it its temporary

  int status = 0;
  for (const BoardRun& run : runs) status = std::max(status, run.outcome.status);
  if (const int signal = signals.Received(); signal != 0) status = 128 + signal;
  Report(request, runs, withBoards);
  if (!Log(request, runs, withBoards))
    status = std::max(status, static_cast<int>(ExitStatus::kFile));
  return status;
}

}  // namespace zev::ctl
