#include "engine/verify_mach.h"

#include "engine/mach_blocks.h"
#include "link/protocol.h"

namespace zev::engine {

std::string ReadBack(Exchange& x, const MachImageTable& image, BoardModel model, bool every) {
  x.Notify({.kind = EventKind::kVerificationStarted});
  x.EchoedCommand(protocol::kRead);
  // The read-back goes the same way whatever protection was asked for.
  x.EchoedCommand(protocol::kDeviceMach);
  x.Notify({.kind = EventKind::kReadBackStarted});
  std::vector<Difference> differences;
  for (std::size_t q = 0; q < kMachCells; ++q) {
    x.Notify({.kind = EventKind::kVerifying, .number = static_cast<int>(q)});
    const auto read = static_cast<unsigned char>(x.ReadExact(1, Step::kVerification).front());
    const unsigned expected = MachExpectedValue(image, model, q);
    if (read != expected) {
      differences.push_back({q, expected, read});
      if (!every) Fail(VerificationMismatch(Step::kVerification, std::move(differences)));
    }
    if (x.StopRequested()) Fail(Interrupted(Step::kVerification));
  }
  if (!differences.empty()) {
    // The board's sum of values that differ says nothing more; taken, so
    // that the board ends its run idle.
    x.ReadExact(protocol::kChecksumLength, Step::kChecksum);
    Fail(VerificationMismatch(Step::kVerification, std::move(differences)));
  }
  x.Notify({.kind = EventKind::kReadBackDone});
  std::string checksum = x.ReadExact(protocol::kChecksumLength, Step::kChecksum);
  if (checksum != MachFinalChecksum(image, model)) {
    // Every value compared, yet the board summed something else: the device
    // cannot be trusted.
    Fail({.kind = FailureKind::kFinalChecksumDiffers,
          .step = Step::kChecksum,
          .received = checksum});
  }
  return checksum;
}

Result<MachVerification> VerifyMach(Session& session, const MachImageTable& image, BoardModel model,
                                    FrontEnd& frontEnd) {
  Exchange x(session, frontEnd);
  return Run<MachVerification>([&]() -> Result<MachVerification> {
    return MachVerification{ReadBack(x, image, model, true)};
  });
}

}  // namespace zev::engine
