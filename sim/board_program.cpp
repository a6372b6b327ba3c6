// The board's programming runs: EPROM in EPR2 from 64-byte blocks, the MACH
// from 72-value blocks after its erase and the operator's switch.
#include <algorithm>

#include "device/eprom_types.h"
#include "device/mach_geometry.h"
#include "link/protocol.h"
#include "sim/board_impl.h"

namespace zev::sim {

namespace {

constexpr char kErased = '\xFF';
constexpr char kFurtherCharacter = '1';
constexpr char kGoAhead = 'G';
constexpr std::uint8_t kLowNibble = 15;

}  // namespace

void Board::Impl::ChangeUsedPart() {
  if (!config.changeParts || !epr2Used) return;
  std::fill(config.epr2.contents.begin(), config.epr2.contents.end(), kErased);
  epr2Used = false;
}

void Board::Impl::StartEpromProgramming() {
  ChangeUsedPart();
  EpromSocket& socket = config.epr2;
  const bool present = socket.type != EpromType::kEmpty;
  const bool blank = present && socket.contents.find_first_not_of(kErased) == std::string::npos;
  Emit(present ? TypeCharacter(socket) : protocol::kWrongSwitch);
  Emit(blank ? protocol::kYes : protocol::kNo);
  Emit(kFurtherCharacter);
  if (!blank) {
    // Nothing to program into: the host stops after the blank test.
    return;
  }
  epr2Used = true;
  state = State::kEpromBlock;
  block.clear();
  blockNumber = 1;
  blockTotal = static_cast<int>(socket.contents.size() / kEpromProgramBlockSize);
}

void Board::Impl::EpromBlockByte(char byte) {
  block += byte;
  if (block.size() < kEpromProgramBlockSize) {
    return;
  }
  Emit(Checksum(SumOf(block), blockNumber == config.faults.badChecksumBlock));
  state = State::kEpromAnswer;
}

void Board::Impl::EpromAnswer(char byte) {
  state = State::kIdle;
  if (byte != protocol::kChecksumGood) {
    // "N": the host found the checksum wrong; anything else is a host that
    // left the run, and the byte starts the next exchange.
    if (byte != protocol::kChecksumBad) {
      Command(byte);
    }
    return;
  }
  Pause(config.programDelay);
  if (blockNumber == 1) {
    Emit(config.algorithm);
  }
  if (blockNumber == config.faults.failProgramBlock) {
    Emit(protocol::kWrongSwitch);
    return;
  }
  const std::size_t offset = kEpromProgramBlockSize * static_cast<std::size_t>(blockNumber - 1);
  std::copy(block.begin(), block.end(),
            config.epr2.contents.begin() + static_cast<std::ptrdiff_t>(offset));
  Emit(protocol::kNextBlock);
  if (blockNumber < blockTotal) {
    ++blockNumber;
    block.clear();
    state = State::kEpromBlock;
  }
}

void Board::Impl::StartMachProgramming(char command) {
  for (int i = 0; i < config.faults.eraseFailures; ++i) {
    Pause(config.eraseDelay);
    Emit(protocol::kNo);
  }
  Pause(config.eraseDelay);
  config.mach = BlankMach();
  // Only the 131 board can set the protection; a 130 board takes "R" as "M".
  machProtected = Is131() && command == protocol::kProgramMachProtected;
  Emit(protocol::kYes);
  Pause(config.switchDelay);
  Emit(kGoAhead);
  state = State::kMachBlock;
  block.clear();
  blockNumber = 1;
}

void Board::Impl::MachBlockByte(char byte) {
  block += byte;
  if (block.size() < kMachBlockValues) {
    return;
  }
  Emit(Checksum(SumOf(block), blockNumber == config.faults.badChecksumBlock));
  state = State::kMachAnswer;
}

void Board::Impl::MachAnswer(char byte) {
  state = State::kIdle;
  if (byte != protocol::kChecksumGood) {
    if (byte != protocol::kChecksumBad) {
      Command(byte);
    }
    return;
  }
  const Faults& faults = config.faults;
  if (blockNumber > kMachRows) {
    // The 62nd block of a 130 board has no row to go to.
    Emit(protocol::kYes);
    return;
  }
  // The host sends a row in programming order, the mirror of the read order.
  const int row = blockNumber - 1;
  for (int j = 0; j < kMachRowCells; ++j) {
    const auto value =
        static_cast<std::uint8_t>(block[static_cast<std::size_t>(MirrorPosition(j))]);
    config.mach[MachCellIndex(row, j)] = value & kLowNibble;
  }
  bool more = blockNumber < kMachRows || (faults.askBlock62 && !Is131());
  char reply = protocol::kNextBlock;
  if (blockNumber == faults.strayReplyAfterBlock) {
    reply = faults.strayReply;
    more = false;
  } else if (blockNumber == faults.finishAfterBlock) {
    reply = protocol::kYes;
    more = false;
  } else if (blockNumber == kMachRows && !faults.askBlock62) {
    reply = protocol::kYes;
  }
  Emit(reply);
  if (more) {
    ++blockNumber;
    block.clear();
    state = State::kMachBlock;
  }
}

}  // namespace zev::sim
