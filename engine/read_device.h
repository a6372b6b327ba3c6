// Reading a device on the board: the EPROM in EPR1 or EPR2 in 256-byte
// blocks, or the MACH's 4392 values, each followed by the board's checksum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/eprom_types.h"
#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"

namespace zev::engine {

struct EpromReading {
  const EpromType* type = nullptr;
  std::string bytes;     // the EPROM from address 0
  std::string checksum;  // the board's four characters, as they came
  // The sum of the bytes received, as the board writes its own: a line that
  // changed, lost or added bytes makes the two differ.
  std::string dataChecksum;
};

struct MachReading {
  std::vector<std::uint8_t> values;  // 4392, in the board's read order
  std::string checksum;
  std::string dataChecksum;  // as for an EPROM reading
};

// Fails: interrupted (kCommand at "L" and the socket, kReply at the type;
// kData and kChecksum end the program), wrong switch, unknown EPROM type.
// Only the presence of the answers to "L" and the socket counts. Events:
// the type, then per block kBlock before it is awaited and kBlockData as it
// came, then kChecksumAwaited.
Result<EpromReading> ReadEprom(Session& session, Socket socket, FrontEnd& frontEnd);

// Fails: interrupted (kCommand at "L" and "M", kData at a value; kChecksum
// ends the program), value out of range. Events: kTransferStarted, kValue
// per value, kChecksumAwaited.
Result<MachReading> ReadMach(Session& session, FrontEnd& frontEnd);

}  // namespace zev::engine
