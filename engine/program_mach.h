// Programming the MACH from a loaded image: the opening commands (with the
// protection on a 131 board), the erase and switch waits, the blocks with
// their checksums, the read-back compared value by value, the final sum.
#pragma once

#include <string>

#include "device/mach_geometry.h"
#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"

namespace zev::engine {

struct MachProgramming {
  int blocks = 0;        // sent and accepted
  std::string checksum;  // the board's final sum, as it came
};

// The image is the table a .MAC file was loaded into; the board, not the
// file, decides the variant. Fails: interrupted (kCommand at "P", the second
// command, "L" and "M"; kEraseWait ends the program; kSwitchWait; kGoAhead;
// kVerification between two values read back), wrong echo ("P", "L", "M",
// and "M" on a 130 board), checksum refused (the block; "N" has been sent),
// dialogue problem (neither "!" nor "O" after a block), verification
// mismatch, final checksum differs. Events: kEraseAttemptFailed,
// kSwitchReminder on every pass inside the reminder window and
// kSwitchWindowLeft once after it, kGoAhead, kTransferStarted, kBlock,
// kVerificationStarted, kReadBackStarted, kVerifying, kReadBackDone. An
// ending signal from the second command to the last block lets the board
// reach its blocks (within the stop's grace) and ends the block in flight
// with "N", as for the EPROM, before its ProgramExit goes on.
Result<MachProgramming> ProgramMach(Session& session, const MachImageTable& image, BoardModel model,
                                    MachProtection protection, FrontEnd& frontEnd);

}  // namespace zev::engine
