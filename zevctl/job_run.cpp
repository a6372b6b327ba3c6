/*
 * Runs a station: round after round, one part a board, until something stops it. RunJob checks the
 * job, opens the store, log and trace, and begins the run's row. Rounds waits for the operator's
 * go and has Station give each board a thread. A thread starts a row in the store, works its
 * board, ends the row and brings back a Part; Rounds turns the parts into an Ending, from which
 * RunJob ends the run's row and takes the exit status. The threads share the store under one
 * mutex, the tally and the view's results under another.
 */
#include "zevctl/job_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/checksum.h"
#include "formats/record_text.h"
#include "platform/file_identity.h"
#include "platform/host_facts.h"
#include "platform/line_file.h"
#include "platform/operator_terminal.h"
#include "platform/posix_clock.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/terminal_lines.h"
#include "station/job_check.h"
#include "station/record_store.h"
#include "station/serial_number.h"
#include "zevctl/board_job.h"
#include "zevctl/board_session.h"
#include "zevctl/image_file.h"
#include "zevctl/record.h"
#include "zevctl/station_lines.h"
#include "zevctl/station_screen.h"

namespace zev::ctl {

namespace {

constexpr int kFaultStatus = static_cast<int>(ExitStatus::kFile);
// How often the view may redraw while the boards work (a resized terminal).
constexpr std::chrono::milliseconds kViewTurn{200};

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Why the station stopped, as the run's row keeps it.
enum class Stop {
  kCount,
  kOperator,
  kEndOfInput,
  kSignal,
  kFailures,
  kStore,
  kLog,
  kOutput,
  kSerial,
  kFault,
};

// There is no default case, so a compiler can warn when a new reason has no name here. These names
// go into the run's row.
const char* StopName(Stop stop) {
  switch (stop) {
    case Stop::kCount:
      return "count";
    case Stop::kOperator:
      return "operator";
    case Stop::kEndOfInput:
      return "end_of_input";
    case Stop::kSignal:
      return "signal";
    case Stop::kFailures:
      return "failures";
    case Stop::kStore:
      return "store";
    case Stop::kLog:
      return "log";
    case Stop::kOutput:
      return "output";
    case Stop::kSerial:
      return "serial";
    case Stop::kFault:
      break;
  }
  return "fault";
}

// The image as the checked job gives it, before any serial number.
Input JobInput(const std::filesystem::path& jobFile, const station::CheckedJob& checked) {
  Input input;
  // An image path in the job is relative to the job file's directory, not the current one. The
  // bytes come from the check, so the file is not read a second time and the parts get what was
  // checked.
  input.name = (jobFile.parent_path() / checked.job.image).string();
  input.bytes = checked.image;
  input.sha256 = checked.imageSha256;
  if (checked.job.device == station::JobDevice::kMach) {
    input.format = FormatOf(input.name, std::nullopt).value_or(ImageFormat::kMac);
    return input;
  }
  // An EPROM image's format is told by its content alone: what is not record text is raw, whatever
  // its extension.
  const std::optional<RecordKind> kind = RecordKindOf(checked.image);
  input.format = !kind                            ? ImageFormat::kRaw
                 : *kind == RecordKind::kIntelHex ? ImageFormat::kIntelHex
                                                  : ImageFormat::kSRecord;
  input.eprom = checked.eprom;
  return input;
}

std::string SumText(std::string_view bytes) {
  unsigned long sum = 0;
  // The cast matters where char is signed: FF would add -1 instead of 255. With it, FF 01 sums to
  // 256.
  for (const char byte : bytes) sum += static_cast<unsigned char>(byte);
  return engine::ChecksumText(sum);
}

// How one part went, for the round's end.
struct Part {
  std::optional<std::uint64_t> serial{};
  Outcome outcome{};
  bool asked = false;  // its row was written and its board asked
  std::optional<Stop> stop{};
  std::string why{};  // what stopped the station, for standard error
};

// What lasts through the run, shared by the boards' threads.
class Station {
 public:
  Station(const JobRunRequest& request, const station::CheckedJob& checked,
          station::RecordStore& store, std::int64_t run, LineFile* log, Trace* trace,
          const StopSignals& signals, const Clock& clock, StationView& view)
      : request_(request),
        checked_(checked),
        input_(JobInput(request.jobFile, checked)),
        store_(store),
        run_(run),
        log_(log),
        trace_(trace),
        signals_(signals),
        clock_(clock),
        view_(view),
        host_(HostName()),
        operator_(request.operatorName.value_or(LoginName())) {}

  // The first `boards` ports at once, each on a thread of its own; the view
  // is given its turn while they work.
  std::vector<Part> Round(std::size_t boards, ProgressDisplay& display, Tally& tally) {
    // Sized before any thread starts: each thread assigns only its own element, so the results
    // need no lock and never move.
    std::vector<Part> parts(boards);
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    std::size_t done = 0;
    // Declared after what the threads refer to, so that it is destroyed first: should the view
    // throw below, the threads are joined while the parts, the mutex and the counter still exist.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < boards; ++i) {
      threads.emplace_back([&, i] {
        // Whatever the store or the view raise besides their failures, the
        // thread ends with the part's word, and the station stops.
        try {
          parts[i] = OnePart(i, display, tally);
        } catch (const std::exception& failure) {
          // OnePart returned nothing, so `asked` is still false and Rounds counts this part
          // neither as good nor as failed; only the stop reaches it.
          parts[i].stop = Stop::kFault;
          parts[i].why = std::string("stopped by a fault of zevctl: ") + failure.what();
        }
        const std::lock_guard lock(doneMutex);
        ++done;
        doneChanged.notify_one();
      });
    }
    std::unique_lock lock(doneMutex);
    while (done < boards) {
      // Wakes when a board is done or after 200 ms, and the loop tests the count again either way.
      // The lock is let go while the view has its turn, so that a finishing thread need not wait
      // for it.
      doneChanged.wait_for(lock, kViewTurn);
      lock.unlock();
      view_.WhileRunning();
      lock.lock();
    }
    lock.unlock();
    threads.clear();  // joins
    return parts;
  }

 private:
  // Takes one part from its row in the store to its result on the view. Failures to record or show
  // it come back in `stop` and `why` rather than as exceptions, so the other boards of the round
  // finish their parts.
  Part OnePart(std::size_t board, ProgressDisplay& display, Tally& tally) {
    const station::Job& job = checked_.job;
    const std::string& port = request_.ports[board];
    const std::string started = NowText();
    const Micros start = clock_.Now();
    Part part;
    station::StartedPart row;
    try {
      std::optional<station::SerialRequest> serial;
      if (job.serial) serial = station::SerialRequest{job.serial->first, job.serial->step};
      // The row comes before the board is asked, and the serial number comes with it. The lock
      // ends with this block, so boards wait for each other at the store but not while they work.
      const std::lock_guard lock(storeMutex_);
      row = store_.StartPart({run_, port, started, serial});
    } catch (const station::StoreFailure& failure) {
      part.stop = Stop::kStore;
      part.why = failure.what();
      return part;
    }
    part.asked = true;
    part.serial = row.serial;

    // A copy for each part: the number is patched into the job's own image, so no part carries
    // bytes of an earlier one's number.
    Input input = input_;
    std::optional<std::string> numberBytes;
    if (job.serial && row.serial) {
      numberBytes = station::EncodeSerial(*row.serial, job.serial->encoding, job.serial->length);
      if (numberBytes)
        input.eprom = station::PatchSerial(input_.eprom, job.serial->address, *numberBytes);
    }
    // Reached when the store gave no number or the number does not encode in the job's length. The
    // board is not run, but the part goes on as a failure, with its row ended and its record
    // logged, and the station stops after the round.
    if (job.serial && !numberBytes) {
      part.outcome = Refusing({ExitStatus::kFile, "serial_too_large", "serial",
                               "number " + (row.serial ? std::to_string(*row.serial) : "none") +
                                   " does not fit the job's " + std::to_string(job.serial->length) +
                                   " bytes of " +
                                   std::string(station::SerialEncodingName(job.serial->encoding))});
      part.stop = Stop::kSerial;
      part.why = "the job's serial numbers are used up";
    } else {
      part.outcome = RunOnSession(
          {signals_, clock_, display, trace_, request_.timeout}, board,
          [&](engine::Session& session, BoardWatch& watch) {
            return RunPartOnBoard({job, input, request_.timeout}, port, session, watch);
          });
    }
    // Divided as double to keep the fraction: 2500000 microseconds give 2.5 seconds.
    const double seconds = static_cast<double>(clock_.Now() - start) / kMicrosPerSecond;
    const std::string record = RecordLine(
        {started, port, "job run", seconds, host_, operator_, job.name, part.serial}, part.outcome);

    // The records first: the operator sees no result the database has not.
    try {
      const std::lock_guard lock(storeMutex_);
      store_.EndPart(row.id, EndOf(part.outcome, input, record));
    } catch (const station::StoreFailure& failure) {
      part.stop = Stop::kStore;
      part.why = failure.what();
    }
    // From here no failure returns early: log and view are tried even when an earlier step failed,
    // and `stop` and `why` keep the latest failure.
    if (log_ != nullptr) {
      try {
        log_->Write(record);
      } catch (const RuntimeFailure& failure) {
        part.stop = Stop::kLog;
        part.why = "the record could not be written to the log: " + failure.Reason();
      }
    }
    try {
      // One lock covers the counts and the view's call, so the view is shown a tally that includes
      // this part and is not changing under it.
      const std::lock_guard lock(tallyMutex_);
      ++(part.outcome.Ok() ? tally.good : tally.failed);
      // Only good parts count down. This cannot pass below zero, as Rounds starts no more boards
      // than remain.
      if (tally.remaining && part.outcome.Ok()) --*tally.remaining;
      view_.PartEnded({board, port, part.serial, part.outcome}, tally);
    } catch (const RuntimeFailure& failure) {
      part.stop = Stop::kOutput;
      part.why = failure.Detail();
    }
    return part;
  }

  station::PartEnd EndOf(const Outcome& outcome, const Input& input,
                         const std::string& record) const {
    station::PartEnd end;
    end.portDevice = outcome.portDevice;
    end.portById = outcome.portById;
    end.board = Escaped(outcome.identity);
    end.epromType = outcome.epromType;
    end.result = outcome.result;
    end.detail = outcome.detail;
    if (outcome.position) {
      end.positionUnit = outcome.position->unit;
      end.positionAt = outcome.position->at;
      end.positionTotal = outcome.position->total;
    }
    const bool mach = checked_.job.device == station::JobDevice::kMach;
    // An EPROM's sum is taken over this part's own bytes, serial number included, so it can differ
    // from part to part; for the MACH the outcome brings the checksum.
    end.imageChecksum = mach ? Escaped(outcome.checksum) : SumText(input.eprom);
    end.ended = NowText();
    end.record = record;
    return end;
  }

  const JobRunRequest& request_;
  const station::CheckedJob& checked_;
  // The unpatched image, const because the threads copy from it without a lock.
  const Input input_;
  station::RecordStore& store_;
  std::mutex storeMutex_;
  std::int64_t run_;
  // Null when no log was asked for, as `trace_` is without a trace.
  LineFile* log_;
  Trace* trace_;
  const StopSignals& signals_;
  const Clock& clock_;
  StationView& view_;
  std::mutex tallyMutex_;
  const std::string host_;
  const std::string operator_;
};

// `job.count` is read only for kCount, which Rounds returns only when the job has a count. The
// reasons under default bring their own text, a signal its name.
std::string StopText(Stop stop, const station::Job& job, const std::string& why) {
  switch (stop) {
    case Stop::kCount:
      return "the count of " + std::to_string(*job.count) + " good parts is reached";
    case Stop::kOperator:
      return "the operator stopped it";
    case Stop::kEndOfInput:
      return "the end of the input";
    default:
      return why;
  }
}

// The station's rounds, until something stops it; the exit status.
struct Ending {
  Stop stop = Stop::kEndOfInput;
  std::string why{};
  int status = 0;
  std::string notice{};  // for standard error, once the screen is gone
};

Ending Rounds(const JobRunRequest& request, const station::Job& job, Station& station,
              StationView& view, const StopSignals& signals, const Clock& clock, bool onScreen,
              Tally& tally) {
  // Indexed like request.ports. A round takes the first ports in order, so the index of a part is
  // also that of its port.
  std::vector<unsigned> inARow(request.ports.size(), 0);
  std::vector<int> worst(request.ports.size(), 0);  // the highest status of the failures in a row
  // The status screen follows the terminal's size itself.
  std::optional<TerminalWidth> width;
  if (!onScreen) width.emplace();
  for (;;) {
    if (job.count && tally.good >= *job.count) return {Stop::kCount};
    Answer answer = Answer::kEndOfInput;
    try {
      answer = view.AwaitGo(tally);
    } catch (const ProgramExit& exit) {
      // The status is 128 plus the signal's number, so 130 gives back 2, SIGINT.
      return {Stop::kSignal, StopSignalName(exit.Status() - 128), exit.Status()};
    }
    if (answer == Answer::kStop) return {Stop::kOperator};
    if (answer == Answer::kEndOfInput) return {Stop::kEndOfInput};

    // A round that would pass the count runs only the boards it needs.
    std::size_t boards = request.ports.size();
    // With a count of 5, two ports and good parts throughout, the rounds take 2, 2 and 1 boards,
    // the last on the first port. A failed part leaves `remaining` as it was, so it is made up for
    // in a later round.
    if (tally.remaining)
      boards = static_cast<std::size_t>(std::min<std::uint64_t>(boards, *tally.remaining));
    std::vector<std::size_t> round(boards);
    for (std::size_t i = 0; i < boards; ++i) round[i] = i;
    view.RoundStarted(round);
    const ProgressStyle style = request.quiet || onScreen   ? ProgressStyle::kNone
                                : StandardErrorIsTerminal() ? ProgressStyle::kTerminal
                                                            : ProgressStyle::kPlain;
    std::vector<std::string> labels(request.ports.begin(),
                                    request.ports.begin() + static_cast<std::ptrdiff_t>(boards));
    // `width` is empty on the status screen, where 80 columns stand in.
    ProgressDisplay display(style, clock, WriteError, labels,
                            [&width] { return width ? width->Columns() : std::size_t{80}; });
    const std::vector<Part> parts = station.Round(boards, display, tally);
    display.Finish();

    bool allGood = true;
    std::optional<Ending> ending;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Part& part = parts[i];
      // The first board in port order that has a reason to stop gives the run's ending. The loop
      // goes on, so that the other parts are still looked at.
      if (part.stop && !ending) ending = Ending{*part.stop, part.why, kFaultStatus};
      // A part that never got its row says nothing about its board, so the port's failures in a
      // row stay as they are.
      if (!part.asked) continue;
      allGood = allGood && part.outcome.Ok();
      if (part.outcome.Ok()) {
        inARow[i] = 0;
        worst[i] = 0;
      } else {
        ++inARow[i];
        worst[i] = std::max(worst[i], part.outcome.status);
      }
    }
    // Told before any of the returns below, so the view sees the end of a round whatever stops the
    // station.
    view.RoundEnded(allGood, tally);
    if (ending) return *ending;
    // Catches a signal that came while the boards worked. It ranks after a part's own reason and
    // before the limit on failures.
    if (const int signal = signals.Received(); signal != 0) {
      return {Stop::kSignal, StopSignalName(signal), SignalExitStatus(signal)};
    }
    if (!job.maxFailuresInARow) continue;
    for (std::size_t i = 0; i < boards; ++i) {
      // Counted for each port by itself: with a limit of 3, two failures on one port and one on
      // another do not stop the station. The status is the highest in that port's unbroken row, so
      // failures with 2, 4 and 2 end with 4; a good part clears both.
      if (inARow[i] < *job.maxFailuresInARow) continue;
      const std::string& port = request.ports[i];
      const std::string failures = std::to_string(inARow[i]) + " failures in a row";
      return {Stop::kFailures, failures + " on " + port, worst[i],
              port + ": " + failures + ": the station stops"};
    }
  }
}

// A log or a trace that is one of the station's own files would write into
// it: the image would no longer be the job's, the job or the database spoilt.
std::optional<std::string> WritesOverAJobFile(const JobRunRequest& request,
                                              const std::filesystem::path& jobFile,
                                              const station::Job& job) {
  std::vector<std::pair<std::string, std::string>> own = {
      {"the job file", jobFile.string()},
      {"the job's image", (jobFile.parent_path() / job.image).string()}};
  // A database whose name starts with "postgres" is taken for a server's address, so there is no
  // file to compare.
  if (request.database && !request.database->starts_with("postgres")) {
    own.emplace_back("the database", *request.database);
  }
  for (const auto& [what, written] :
       {std::pair{"--log", request.log}, std::pair{"--trace", request.trace}}) {
    if (!written) continue;
    const std::optional<FileIdentity> identity = IdentityOfPath(*written);
    // A file not made yet cannot be one of the station's. Without this test two missing files
    // would match, nullopt with nullopt, and a new log would be refused as a database still to be
    // created.
    if (!identity) continue;
    for (const auto& [name, file] : own) {
      if (IdentityOfPath(file) == identity) {
        return std::string(what) + ": " + *written + " is " + name + ": give another name";
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// Whatever can be refused beforehand comes before BeginRun, so a faulty job or a log that does not
// open leaves no run in the store. Once the row exists, stop signals and runtime failures become
// an Ending instead of leaving the function, so that the row gets its end.
int RunJob(const JobRunRequest& request) {
  const std::filesystem::path jobFile = std::filesystem::absolute(request.jobFile);
  const station::CheckedJob checked = station::CheckJobFile(jobFile);
  if (!checked.faults.empty()) {
    for (const station::JobFault& fault : checked.faults) {
      WriteError(station::Describe(fault, request.jobFile) + "\n");
    }
    return kFaultStatus;
  }
  // Asked before log and trace are opened, as opening one could already change the file it names.
  if (const std::optional<std::string> same = WritesOverAJobFile(request, jobFile, checked.job)) {
    WriteError("zevctl: " + *same + "\n");
    return static_cast<int>(ExitStatus::kUsage);
  }
  std::unique_ptr<station::RecordStore> store;
  try {
    store = station::OpenRecordStore(request.database ? *request.database
                                                      : station::DefaultRecordStore());
  } catch (const station::StoreFailure& failure) {
    WriteError(std::string(failure.what()) + "\n");
    return kFaultStatus;
  }
  PosixClock clock;
  std::optional<LineFile> log;
  std::optional<Trace> trace;
  try {
    if (request.log) log.emplace(*request.log, LineFile::Opening::kAppend);
  } catch (const RuntimeFailure& failure) {
    WriteError("zevctl: log: " + FromFile(failure).detail + "\n");
    return kFaultStatus;
  }
  try {
    if (request.trace) trace.emplace(*request.trace, clock);
  } catch (const RuntimeFailure& failure) {
    WriteError("zevctl: trace: " + FromFile(failure).detail + "\n");
    return kFaultStatus;
  }

  // From here a stop signal ends every wait, and the run's row its end.
  StopSignals signals;
  const station::Job& job = checked.job;
  std::int64_t run = 0;
  try {
    // The path is stored absolute, so it does not hang on the directory zevctl was started in, and
    // the two hashes tie the run to the exact job and image.
    run = store->BeginRun({job.name, jobFile.lexically_normal().string(), checked.jobSha256,
                           checked.imageSha256, HostName(),
                           request.operatorName.value_or(LoginName()), NowText()});
  } catch (const station::StoreFailure& failure) {
    WriteError(std::string(failure.what()) + "\n");
    return kFaultStatus;
  }

  Ending ending;
  Tally tally;
  // Without a count `remaining` stays empty, and Rounds uses all ports each time.
  if (job.count) tally.remaining = *job.count;
  {
    const bool onScreen = OperatorTerminal::Present();
    std::unique_ptr<StationView> view;
    try {
      if (onScreen) {
        view = std::make_unique<StationScreen>(checked, request.ports, signals, clock);
      } else {
        view = std::make_unique<StationLines>(signals);
      }
      // Declared after the view it refers to, so it is gone before the view is.
      Station station(request, checked, *store, run, log ? &*log : nullptr,
                      trace ? &*trace : nullptr, signals, clock, *view);
      ending = Rounds(request, job, station, *view, signals, clock, onScreen, tally);
    } catch (const ProgramExit& exit) {
      // Rounds handles a signal while it waits for the go; this one catches a stop raised
      // elsewhere in the view.
      ending = {Stop::kSignal, StopSignalName(exit.Status() - 128), exit.Status()};
    } catch (const RuntimeFailure& failure) {
      ending = {Stop::kOutput, FailureText(failure.Detail(), failure.Reason()), kFaultStatus};
    }
  }  // the terminal is put back before the summary
  if (!ending.notice.empty()) WriteError(ending.notice + "\n");

  try {
    // Done for every kind of ending. A failure here can only raise the status: success turns into
    // a fault, while a higher status is kept.
    store->EndRun(run, NowText(), StopName(ending.stop));
  } catch (const station::StoreFailure& failure) {
    WriteError(std::string(failure.what()) + "\n");
    ending.status = std::max(ending.status, kFaultStatus);
  }
  // The trace's failure is asked for only now: unlike the log's, it does not stop the station, but
  // the exit status shows it.
  if (const std::string failure = trace ? trace->Failure() : ""; !failure.empty()) {
    WriteError("zevctl: trace: " + failure + "\n");
    ending.status = std::max(ending.status, kFaultStatus);
  }
  WriteError("job " + job.name + ": " + std::to_string(tally.good) + " good, " +
             std::to_string(tally.failed) + " failed, " + YieldText(tally) +
             "; stopped: " + StopText(ending.stop, job, ending.why) + "\n");
  return ending.status;
}

}  // namespace zev::ctl
