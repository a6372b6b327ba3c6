/*
 * Reads a whole device over the board's command dialogue and hands its contents back with two
 * checksums: the board's own, and one summed here from what arrived. Both readers run their steps
 * inside Run, which turns a Fail at any depth into the returned Result, so the code after a Fail
 * can rely on the check having passed. The order is fixed by the board: command, device, data,
 * then the checksum. The two sums are not compared here; that is left to the caller.
 */
#include "engine/read_device.h"

#include <numeric>

#include "device/mach_geometry.h"
#include "engine/checksum.h"
#include "engine/exchange.h"
#include "link/protocol.h"

namespace zev::engine {

namespace {

// The board's checksum once the data is in; a key meanwhile ends the program.
std::string AwaitChecksum(Exchange& x) {
  x.Notify({.kind = EventKind::kChecksumAwaited});
  x.AwaitBytes(protocol::kChecksumLength, OnKey::kEndsProgram, Step::kChecksum);
  return x.ReadExact(protocol::kChecksumLength, Step::kChecksum);
}

}  // namespace

Result<EpromReading> ReadEprom(Session& session, Socket socket, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<EpromReading>([&]() -> Result<EpromReading> {
    x.Command(protocol::kRead);
    x.Command(socket == Socket::kEpr2 ? protocol::kDeviceEpr2 : protocol::kDeviceEpr1);
    const char type = x.AwaitReplyOrEnd(Step::kReply);
    // This character has to be sorted out before the type lookup, or a switch fault would be
    // reported as an unknown EPROM.
    if (type == protocol::kWrongSwitch) Fail({.kind = FailureKind::kWrongSwitch});
    EpromReading reading;
    reading.type = FindEpromType(type);
    if (reading.type == nullptr) {
      Fail({.kind = FailureKind::kUnknownEpromType, .step = Step::kReply, .received = {type}});
    }
    x.Notify({.kind = EventKind::kEpromType, .type = reading.type});
    const int blocks = reading.type->ReadBlocks();
    reading.bytes.reserve(reading.type->size);
    for (int block = 1; block <= blocks; ++block) {
      x.Notify({.kind = EventKind::kBlock, .number = block, .total = blocks});
      // A key while data is awaited means the operator wants out of the program.
      x.AwaitBytes(kEpromReadBlockSize, OnKey::kEndsProgram, Step::kData);
      const std::string data = x.ReadExact(kEpromReadBlockSize, Step::kData);
      x.Notify({.kind = EventKind::kBlockData, .number = block, .total = blocks, .bytes = data});
      reading.bytes += data;
    }
    reading.checksum = AwaitChecksum(x);
    // Each byte goes through unsigned char because a signed char would add 0xFF as -1 instead of
    // 255. Even 32768 bytes of 255 sum to 8355840, well within an unsigned long.
    reading.dataChecksum = ChecksumText(std::accumulate(
        reading.bytes.begin(), reading.bytes.end(), 0UL,
        [](unsigned long sum, char byte) { return sum + static_cast<unsigned char>(byte); }));
    return reading;
  });
}

Result<MachReading> ReadMach(Session& session, FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<MachReading>([&]() -> Result<MachReading> {
    x.Command(protocol::kRead);
    x.Command(protocol::kDeviceMach);
    x.Notify({.kind = EventKind::kTransferStarted});
    MachReading reading;
    reading.values.reserve(kMachCells);
    for (std::size_t q = 0; q < kMachCells; ++q) {
      // The cast comes before the range check: as a signed char, a byte such as 0x90 would be
      // negative and pass as a small value.
      const auto n = static_cast<unsigned char>(x.AwaitReplyOrEnd(Step::kData));
      // A device cell has four bits; anything more is a line or board fault.
      if (n > kMachErasedValue) {
        Fail({.kind = FailureKind::kValueOutOfRange, .step = Step::kData, .cell = q, .read = n});
      }
      reading.values.push_back(n);
      x.Notify({.kind = EventKind::kValue, .number = static_cast<int>(q)});
    }
    reading.checksum = AwaitChecksum(x);
    reading.dataChecksum =
        ChecksumText(std::accumulate(reading.values.begin(), reading.values.end(), 0UL));
    return reading;
  });
}

}  // namespace zev::engine
