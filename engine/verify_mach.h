// The MACH read back and compared with an image: "L" and "M", the 4392
// values each checked on arrival, then the board's sum against the image's.
// The programming run ends with it; a verification alone is the same.
#pragma once

#include <string>

#include "device/mach_geometry.h"
#include "engine/exchange.h"
#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"

namespace zev::engine {

struct MachVerification {
  std::string checksum;  // the board's final sum, as it came
};

// Inside an operation: the board's checksum once every value matched.
// Fails (through Fail): interrupted (kCommand at "L" and "M", kVerification
// between two values), wrong echo, verification mismatch, final checksum
// differs. Events: kVerificationStarted, kReadBackStarted, kVerifying per
// value, kReadBackDone. The mismatch comes at the first differing value;
// with `every`, once all of them and the board's sum have come, with
// every difference.
std::string ReadBack(Exchange& x, const MachImageTable& image, BoardModel model,
                     bool every = false);

// The device against the image the table holds, as a programming run ends;
// a mismatch has every difference.
Result<MachVerification> VerifyMach(Session& session, const MachImageTable& image, BoardModel model,
                                    FrontEnd& frontEnd);

}  // namespace zev::engine
