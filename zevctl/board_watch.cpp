/*
 * Folds the engine's events into one progress line and remembers the last identity, EPROM type and
 * position, for the caller to read afterwards. Begin resets the count and position for an
 * operation but keeps identity and type, which hold across operations on the same board.
 */
#include "zevctl/board_watch.h"

#include "device/mach_geometry.h"

namespace zev::ctl {

using engine::EventKind;

void BoardWatch::Begin(const Work& work) {
  work_ = work;
  progress_ = {work.operation, 0, work.total, work.unit, "", clock_.Now()};
  reached_.reset();
  Show();
}

void BoardWatch::Complete() {
  // A total still at 0 means nothing is counted, so there is no full mark to show.
  if (progress_.total == 0) return;
  progress_.done = progress_.total;
  Show();
}

void BoardWatch::Show() { display_.Update(slot_, progress_); }

void BoardWatch::OnEvent(const engine::Event& event) {
  switch (event.kind) {
    case EventKind::kIdentified:
      identity_ = std::string(event.bytes);
      return;
    case EventKind::kEpromType:
      type_ = event.type;
      // A reading's size; a blank check counts nothing.
      if (work_.total == 0 && !work_.unit.empty() && event.type != nullptr) {
        progress_.total = event.type->size;
      }
      break;
    case EventKind::kBlock:
      reached_ = Position{"block", static_cast<std::size_t>(event.number),
                          static_cast<std::size_t>(event.total)};
      // Block numbers start at 1, and this block is still in flight: with 128 units a block, block
      // 3 shows 256 done, and its kBlockData then 384.
      progress_.done = static_cast<std::size_t>(event.number - 1) * work_.blockUnits;
      progress_.note.clear();
      break;
    case EventKind::kBlockData:
      progress_.done = static_cast<std::size_t>(event.number) * work_.blockUnits;
      break;
    case EventKind::kValue:
      // The value at `number` has come: the next is awaited.
      reached_ = Position{"cell", static_cast<std::size_t>(event.number) + 1, kMachCells};
      progress_.done = static_cast<std::size_t>(event.number) + 1;
      break;
    case EventKind::kVerificationStarted:
      if (work_.readBack.empty()) return;
      Complete();  // the transfer
      // The total is read before the assignment, so the read-back keeps the transfer's total while
      // its count and start time begin anew.
      progress_ = {work_.readBack, 0, progress_.total, work_.unit, "", clock_.Now()};
      break;
    case EventKind::kVerifying:
      progress_.done = static_cast<std::size_t>(event.number);
      reached_ = Position{"cell", static_cast<std::size_t>(event.number), kMachCells};
      break;
    case EventKind::kReadBackDone:
      progress_.done = progress_.total;
      break;
    case EventKind::kEraseAttemptFailed:
      progress_.note = "an erase attempt failed";
      break;
    case EventKind::kSwitchReminder:
      progress_.note = "set the board's switch";
      break;
    case EventKind::kGoAhead:
      progress_.note.clear();
      break;
    default:
      // Nothing on the line changed, so it is not redrawn.
      return;
  }
  Show();
}

}  // namespace zev::ctl
