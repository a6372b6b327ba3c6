/*
 * Builds the host's side of the dialogue from four guarded line calls: send, count, take and wait.
 * The longer exchanges loop over them, looking for bytes first, then for a key where one may end
 * the wait, then sleeping in Wait. The waits for a reply or a byte count fix their deadline before
 * the loop, so bytes that trickle in do not extend it. Failures leave through Fail, which throws
 * Abandoned for Run to catch.
 */
#include "engine/exchange.h"

#include <algorithm>

#include "link/protocol.h"
#include "platform/error_number.h"
#include "platform/serial_link.h"

namespace zev::engine {

namespace {

// A failure of the line (a line error, an overflow, a time-out of the
// modem lines) is the operation's failure, not an exception of its caller.
template <typename Call>
auto OnLine(Call&& call) {
  try {
    return std::forward<Call>(call)();
  } catch (const RuntimeFailure& failure) {
    Fail({.kind = FailureKind::kLineError,
          .error = failure.Number(),
          .detail = failure.Detail(),
          .reason = failure.Reason(),
          .lineLost = dynamic_cast<const LostLine*>(&failure) != nullptr});
  }
}

}  // namespace

void Fail(Failure failure) { throw Abandoned{std::move(failure)}; }

Failure Interrupted(Step step, char command, bool endsProgram) {
  return {.kind = FailureKind::kInterrupted,
          .step = step,
          .command = command,
          .endsProgram = endsProgram};
}

Failure WrongEcho(char command, char received) {
  return {.kind = FailureKind::kWrongEcho, .command = command, .received = {received}};
}

void Exchange::Send(std::string_view bytes) {
  OnLine([&] { session_.Link().Send(bytes); });
}

std::size_t Exchange::BytesWaiting() {
  return OnLine([&] { return session_.Link().BytesWaiting(); });
}

std::string Exchange::Take(std::size_t n) {
  return OnLine([&] { return session_.Link().Take(n); });
}

void Exchange::Wait(WakeOn wake, std::optional<Micros> until, std::optional<Micros> deadline,
                    Step step) {
  // A held stop's grace can only bring the deadline forward: with 5 s left and a grace ending in 1
  // s, the wait fails after 1 s. Without a deadline, the grace becomes one.
  if (StopCame() && (!deadline || *stopGraceEnds_ < *deadline)) deadline = stopGraceEnds_;
  if (deadline && (!until || *deadline < *until)) until = deadline;
  OnLine([&] { session_.Link().Wait(wake, until); });
  // Only a passed deadline fails; reaching `until` alone returns, and the caller must look again
  // at what woke it.
  if (deadline && Time().Now() >= *deadline) Fail({.kind = FailureKind::kNoReply, .step = step});
}

bool Exchange::StopCame() {
  if (!holding_) return false;
  // Set once, when the stop is first noticed, so later waits share one grace instead of each
  // getting a new one.
  if (!stopGraceEnds_ && session_.Link().StopPending()) stopGraceEnds_ = Time().Now() + kStopGrace;
  return stopGraceEnds_.has_value();
}

// EndIfStopped comes last because it may not return; by then the hold is released and later waits
// have no grace.
void Exchange::LetStopGoOn() {
  holding_ = false;
  stopGraceEnds_.reset();
  session_.Link().HoldStop(false);
  session_.Link().EndIfStopped();
}

bool Exchange::LateByteBefore(Micros bound) {
  const Micros quiet = std::min(Time().Now() + kQuietTime, bound);
  for (;;) {
    if (BytesWaiting() > 0) return Time().Now() < bound;
    if (Time().Now() >= quiet) return false;
    // The quiet time goes in as `until`, not as a deadline, so silence gives false rather than a
    // no-reply failure.
    Wait({.bytes = 1}, quiet, std::nullopt, Step::kReply);
  }
}

void Exchange::FlushReceiveBuffer() {
  const Micros bound = Time().Now() + kLongestAnswerTime;
  for (std::size_t left = kLongestAnswer; left > 0 && LateByteBefore(bound);) {
    // The cap keeps `left` from going below zero, which would wrap it to a huge count.
    left -= Take(std::min(BytesWaiting(), left)).size();
  }
}

std::optional<char> Exchange::AwaitReply(Step step) {
  Notify({.kind = EventKind::kReplyAwaited});
  const std::optional<Micros> deadline = DeadlineFromNow();
  for (;;) {
    if (BytesWaiting() > 0) {
      const char reply = Take(1).front();
      Notify({.kind = EventKind::kReplyArrived});
      return reply;
    }
    if (StopRequested()) return std::nullopt;
    Wait({.bytes = 1, .key = true}, std::nullopt, deadline, step);
  }
}

char Exchange::AwaitReplyOrEnd(Step step, char command) {
  const std::optional<char> reply = AwaitReply(step);
  if (!reply) Fail(Interrupted(step, command));
  return *reply;
}

char Exchange::Command(char command) {
  Send(command);
  try {
    return AwaitReplyOrEnd(Step::kCommand, command);
  } catch (Abandoned& abandoned) {
    // A silent board is reported with the command it left unanswered.
    if (abandoned.failure.kind == FailureKind::kNoReply) abandoned.failure.command = command;
    throw;
  }
}

void Exchange::EchoedCommand(char command) {
  const char answer = Command(command);
  if (answer != command) Fail(WrongEcho(command, answer));
}

void Exchange::SendCheckedBlock(std::string_view bytes, std::string_view checksum, int block) {
  Send(bytes);
  std::string echoed = ReadExact(protocol::kChecksumLength, Step::kChecksum);
  if (echoed != checksum) {
    Send(protocol::kChecksumBad);
    Fail({.kind = FailureKind::kChecksumRefused,
          .step = Step::kChecksum,
          .received = std::move(echoed),
          .block = block});
  }
  // Tested only once the checksum has matched, when the board is waiting for its answer; stopping
  // earlier would leave it in the middle of a block.
  if (StopCame()) {
    // The one way to end the board's run with nothing more programmed.
    Send(protocol::kChecksumBad);
    Fail({.kind = FailureKind::kInterrupted, .step = Step::kChecksum, .block = block});
  }
  Send(protocol::kChecksumGood);
}

std::string Exchange::ReadExact(std::size_t n, Step step) {
  const std::optional<Micros> deadline = DeadlineFromNow();
  std::string data;
  data.reserve(n);
  while (data.size() < n) {
    if (BytesWaiting() > 0) {
      data += Take(n - data.size());
      continue;
    }
    // Wakes for the missing bytes only: with 5 of 12 taken, it waits for 7.
    Wait({.bytes = n - data.size()}, std::nullopt, deadline, step);
  }
  return data;
}

// Leaves the bytes waiting for a later ReadExact. With kIgnored a key neither wakes the wait nor
// is taken.
void Exchange::AwaitBytes(std::size_t n, OnKey onKey, Step step) {
  const std::optional<Micros> deadline = DeadlineFromNow();
  const bool keyEnds = onKey != OnKey::kIgnored;
  for (;;) {
    if (BytesWaiting() >= n) return;
    if (keyEnds && StopRequested()) {
      Fail(Interrupted(step, 0, onKey == OnKey::kEndsProgram));
    }
    Wait({.bytes = n, .key = keyEnds}, std::nullopt, deadline, step);
  }
}

}  // namespace zev::engine
