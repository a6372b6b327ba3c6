// What the engine tells a front end while an operation runs, and what it
// asks of it. The engine never draws: each event comes at the moment the
// dialogue reaches it, so a console can draw its screens in their order and
// a batch tool its progress.
#pragma once

#include <string_view>

#include "device/eprom_types.h"
#include "engine/types.h"

namespace zev::engine {

enum class EventKind {
  kReplyAwaited,         // a one-character reply is awaited
  kReplyArrived,         // and has come
  kIdentityAwaited,      // the identification was acknowledged; the identity is awaited
  kIdentified,           // bytes, model: the identity, before the switch character
  kEpromType,            // type: as the board reported it, nullptr for an unknown character
  kNotBlankReported,     // the board found the EPROM programmed; its address is awaited
  kBlock,                // number of total: a block goes (programming) or is awaited (reading)
  kBlockData,            // bytes: a block as it came
  kAlgorithm,            // character: the programming algorithm the board reports
  kChecksumAwaited,      // the data is in; the board's checksum is awaited
  kValue,                // number: a MACH value has come at this position
  kEraseAttemptFailed,   // the board reports a failed erase attempt
  kSwitchReminder,       // inside the switch window, on every pass of the wait
  kSwitchWindowLeft,     // the switch window has passed without a go-ahead
  kGoAhead,              // the board's go-ahead: the transfer starts
  kTransferStarted,      // the data starts: MACH values read, or MACH blocks sent
  kVerificationStarted,  // MACH programming: the read-back is asked for
  kReadBackStarted,      // the read-back commands were answered
  kVerifying,            // number: the value at this position is awaited
  kReadBackDone,         // every value matched; the final checksum is awaited
};

struct Event {
  EventKind kind;
  int number = 0;
  int total = 0;
  char character = 0;
  const EpromType* type = nullptr;
  std::string_view bytes{};
  BoardModel model = BoardModel::k130;  // of kIdentified
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Whether the operator asks to end the current wait; the request (a key)
  // is taken. Asked only at waits that a key may end.
  virtual bool StopRequested() = 0;
  virtual void OnEvent(const Event& event) = 0;
};

}  // namespace zev::engine
