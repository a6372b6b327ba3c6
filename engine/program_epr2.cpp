#include "engine/program_epr2.h"

#include <string>

#include "engine/eprom_blocks.h"
#include "engine/exchange.h"
#include "link/protocol.h"

namespace zev::engine {

namespace {

enum class BlockResult { kProgrammed, kFinished };

// The board's answers after a block was accepted, up to the one that says
// what comes next.
BlockResult AwaitBlockResult(Exchange& x, int block) {
  for (;;) {
    const char reply = x.ReadExact(1, Step::kReply).front();
    switch (reply) {
      case protocol::kNextBlock:
        return BlockResult::kProgrammed;
      case protocol::kYes:
        return BlockResult::kFinished;
      case protocol::kAlgorithm2:
      case protocol::kAlgorithm3:
        x.Notify({.kind = EventKind::kAlgorithm, .character = reply});
        break;
      case protocol::kWrongSwitch:
        x.Notify({.kind = EventKind::kAlgorithm, .character = reply});
        Fail({.kind = FailureKind::kBlockFailed, .step = Step::kReply, .block = block});
      default:
        // Anything else carries nothing the host needs.
        break;
    }
  }
}

// The board takes blocks from here on; a refused checksum is its one way
// back to idle, and an erased block programs nothing even were it taken.
void EndBeforeTheBlocks(Exchange& x) {
  const std::string erased = EpromBlock("", 1);
  x.Send(erased);
  x.ReadExact(protocol::kChecksumLength, Step::kChecksum);
  x.Send(protocol::kChecksumBad);
}

// From "2" on: the board's type and blank test, then the blocks.
Epr2Programming ProgramBlocks(Exchange& x, std::string_view image, Oversize oversize,
                              const EpromType* required) {
  x.EchoedCommand(protocol::kProgramEpr2);
  const char typeCharacter = x.ReadExact(1, Step::kReply).front();
  Epr2Programming programming;
  programming.type = FindEpromType(typeCharacter);
  if (programming.type == nullptr) {
    // No block count to program; what the board still sends is discarded
    // on the way back to the menu.
    // While programming, the board gives its wrong-switch word for a
    // switch in a wrong position and for an empty socket alike.
    Fail({.kind = FailureKind::kUnknownEpromType,
          .step = Step::kReply,
          .received = {typeCharacter},
          .wrongSwitch = typeCharacter == protocol::kWrongSwitch});
  }
  x.Notify({.kind = EventKind::kEpromType, .type = programming.type});
  if (x.ReadExact(1, Step::kReply).front() != protocol::kYes) {
    Fail({.kind = FailureKind::kNotBlank, .step = Step::kReply});
  }
  x.ReadExact(1, Step::kReply);  // the board's last word before the blocks carries nothing
  if (required != nullptr && programming.type != required) {
    EndBeforeTheBlocks(x);
    Fail({.kind = FailureKind::kWrongEpromType, .step = Step::kReply, .received = {typeCharacter}});
  }
  if (const auto lost = FirstLostByte(image, programming.type->size);
      lost && oversize == Oversize::kRefuse) {
    EndBeforeTheBlocks(x);
    Fail({.kind = FailureKind::kImageTooLarge, .step = Step::kReply, .cell = *lost});
  }

  const int total = programming.type->ProgramBlocks();
  for (int block = 1; block <= total; ++block) {
    const std::string bytes = EpromBlock(image, block);
    x.Notify({.kind = EventKind::kBlock, .number = block, .total = total});
    x.SendCheckedBlock(bytes, BlockChecksum(bytes), block);
    programming.blocksProgrammed = block;
    if (AwaitBlockResult(x, block) == BlockResult::kFinished) break;
  }
  return programming;
}

}  // namespace

Result<Epr2Programming> ProgramEpr2(Session& session, std::string_view image, FrontEnd& frontEnd,
                                    Oversize oversize, const EpromType* required) {
  Exchange x(session, frontEnd);
  return Run<Epr2Programming>([&]() -> Result<Epr2Programming> {
    x.EchoedCommand(protocol::kProgram);
    // From "2" on the board runs the programming; a stop lets it end idle.
    return x.HoldingStop([&] { return ProgramBlocks(x, image, oversize, required); });
  });
}

bool InterruptedAtFirstCommand(const Failure& failure) {
  return failure.kind == FailureKind::kInterrupted && failure.command == protocol::kProgram;
}

}  // namespace zev::engine
