#include "engine/program_mach.h"

#include "engine/exchange.h"
#include "engine/mach_blocks.h"
#include "engine/verify_mach.h"
#include "link/protocol.h"

namespace zev::engine {

namespace {

// The switch reminder is due while more than 2 and at most 3 seconds have
// passed since the erase ended.
constexpr Micros kReminderAfter = 2 * kMicrosPerSecond;
constexpr Micros kReminderUntil = 3 * kMicrosPerSecond;

// The board reports each failed erase attempt with "N"; any other reply,
// or a key inside the wait, ends the erase. A key waiting after a reply
// ends the program.
void AwaitErase(Exchange& x) {
  for (;;) {
    const std::optional<char> reply = x.AwaitReply(Step::kEraseWait);
    if (x.StopRequested()) Fail(Interrupted(Step::kEraseWait, 0, true));
    if (reply != protocol::kNo) return;
    x.Notify({.kind = EventKind::kEraseAttemptFailed});
  }
}

// Until the board's first byte after the erase, with the reminder during
// the third second.
void AwaitSwitch(Exchange& x) {
  // The monotonic clock, not the time of day: the time of day wraps at
  // midnight, and a wait that spans it would never see its window.
  const Micros start = x.Time().Now();
  const std::optional<Micros> deadline = x.DeadlineFromNow();
  bool windowLeft = false;
  while (x.BytesWaiting() == 0) {
    if (x.StopRequested()) Fail(Interrupted(Step::kSwitchWait));
    const Micros elapsed = x.Time().Now() - start;
    std::optional<Micros> boundary;
    if (elapsed <= kReminderAfter) {
      boundary = start + kReminderAfter + 1;
    } else if (elapsed <= kReminderUntil) {
      x.Notify({.kind = EventKind::kSwitchReminder});
      boundary = start + kReminderUntil + 1;
    } else if (!windowLeft) {
      windowLeft = true;
      x.Notify({.kind = EventKind::kSwitchWindowLeft});
    }
    x.Wait({.bytes = 1, .key = true}, boundary, deadline, Step::kSwitchWait);
  }
}

int SendBlocks(Exchange& x, const MachImageTable& image, BoardModel model) {
  x.Notify({.kind = EventKind::kTransferStarted});
  const int limit = MachBlockLimit(model);
  int block = 1;
  for (; block <= limit; ++block) {
    x.Notify({.kind = EventKind::kBlock, .number = block, .total = kMachRows});
    const MachBlock values = MachBlockAt(image, model, block);
    x.SendCheckedBlock(values.bytes, values.checksum, block);
    const char reply = x.ReadExact(1, Step::kReply).front();
    if (reply == protocol::kYes) return block;
    if (reply != protocol::kNextBlock) {
      Fail({.kind = FailureKind::kDialogueProblem,
            .step = Step::kReply,
            .received = {reply},
            .block = block});
    }
  }
  return block - 1;
}

// From the second command on: the board erases, awaits its switch, gives
// its go-ahead and takes the blocks without a word more from the host.
int ProgramBlocks(Exchange& x, const MachImageTable& image, BoardModel model,
                  MachProtection protection) {
  if (model == BoardModel::k131) {
    // A 131 board answers the second command with whatever it likes.
    x.Command(protection == MachProtection::kSet ? protocol::kProgramMachProtected
                                                 : protocol::kProgramMach);
  } else {
    x.EchoedCommand(protocol::kProgramMach);
  }
  AwaitErase(x);
  AwaitSwitch(x);
  // Whatever the board sends is its go-ahead.
  x.AwaitReplyOrEnd(Step::kGoAhead);
  x.Notify({.kind = EventKind::kGoAhead});
  return SendBlocks(x, image, model);
}

}  // namespace

Result<MachProgramming> ProgramMach(Session& session, const MachImageTable& image, BoardModel model,
                                    MachProtection protection, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<MachProgramming>([&]() -> Result<MachProgramming> {
    x.EchoedCommand(protocol::kProgram);
    MachProgramming programming;
    // A stop lets the board end idle, if it reaches its blocks in time.
    programming.blocks = x.HoldingStop([&] { return ProgramBlocks(x, image, model, protection); });
    programming.checksum = ReadBack(x, image, model);
    return programming;
  });
}

}  // namespace zev::engine
