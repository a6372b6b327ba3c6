#include "mach/mach_transfer.h"

#include "console/board_waits.h"
#include "console/console.h"
#include "device/mach_geometry.h"
#include "engine/checksum.h"
#include "link/protocol.h"
#include "mach/mach_dialogue.h"

namespace zev {

namespace {

constexpr std::size_t kCellsPerBlock130 = 2 * kMachBlockValues;
constexpr int kProgressRow = 15;
static_assert(kCellsPerBlock130 * (kMachRows + 1) <= kMachImageCapacity,
              "a 62nd block of a 130 board stays inside the table");

// Cells hold one file byte each; the low byte is what goes on the line, so
// the sum always matches what the board receives.
char ValueSent(std::uint16_t cell, bool board131) {
  return static_cast<char>(board131 ? (cell >> 4) & 0x0F : cell & 0xFF);
}

enum class Transfer { kComplete, kAbandoned };

Transfer SendBlocks(Program& p, bool board131) {
  TextScreen& s = p.screen();
  s.SetColours(11, 1);
  s.Locate(kProgressRow, 31);
  s.PrintLine(" TRANSFERT  :");
  for (int n = 1; n <= MachBlockLimit(board131); ++n) {
    // "/61 " stays as it is for a 62nd block.
    s.Locate(kProgressRow, 44);
    s.PrintLine(RightAligned(n, 2) + "/61 ");
    const MachBlock block = MachBlockAt(p.machImageTable, board131, n);
    SendBytes(p, block.bytes);
    if (ReadExact(p, protocol::kChecksumLength) != block.checksum) {
      // The block was garbled on the way; the board is told and the run
      // stops, since a device half written from bad data must be redone.
      SendBytes(p, std::string(1, protocol::kChecksumBad));
      ReportFault(p, " DEFAUT DIALOGUE, faire un RESET et recommencer ");
      return Transfer::kAbandoned;
    }
    SendBytes(p, std::string(1, protocol::kChecksumGood));
    const std::string reply = ReadExact(p, 1);
    if (reply == std::string(1, protocol::kYes)) return Transfer::kComplete;
    if (reply != std::string(1, protocol::kNextBlock)) {
      // Nothing tells what state the board is in now: the operator reads the
      // message before the run gives up.
      ShowCentred(p, kMessageRow, "");
      ShowCentred(p, kMessageRow, "** PROBLEME DE DIALOGUE **");
      ErrorBeep(p);
      PressAnyKey(p);
      return Transfer::kAbandoned;
    }
  }
  return Transfer::kComplete;
}

void ShowControl(Program& p) {
  ShowCentred(p, kMessageRow, "");
  p.screen().SetColours(14, 0);
  ShowCentred(p, kMessageRow, " ** CONTROLE ** ");
}

void Verify(Program& p, bool board131) {
  TextScreen& s = p.screen();
  ShowCentred(p, 5, "");
  ShowControl(p);
  if (!MachCommandAccepted(p, protocol::kRead, true)) return;
  // The read-back goes the same way whatever protection was asked for.
  if (!MachCommandAccepted(p, protocol::kDeviceMach, true)) return;

  ShowCentred(p, kProgressRow, "");
  ShowControl(p);
  s.SetColours(11, 1);
  s.Locate(kProgressRow, 29);
  s.PrintLine(" TRANSFERT  :");
  const long firstCount = board131 ? 0 : 1;
  for (std::size_t q = 0; q < kMachCells; ++q) {
    s.Locate(kProgressRow, 42);
    s.PrintLine(RightAligned(firstCount + static_cast<long>(q), 4) + "/4392 ");
    const auto value = static_cast<unsigned char>(ReadExact(p, 1).front());
    if (value != MachExpectedValue(p.machImageTable, board131, q)) {
      ReportFault(p, " * DEFAUT PROG * ");
      return;
    }
    if (PollKey(p)) return;
  }
  ShowCentred(p, kProgressRow, "");

  const std::string checksum = ReadExact(p, protocol::kChecksumLength);
  if (checksum != MachFinalChecksum(p.machImageTable, board131)) {
    // Every value compared, yet the board summed something else: the device
    // cannot be trusted, and the operator must hear so.
    ReportFault(p, " ** DEFAUT CHEKSUM ** ");
    return;
  }
  ShowCentred(p, 14, "");
  s.SetColours(14, 1);
  ShowCentred(p, kMessageRow, " ** PROGRAMMATION OK ** ");
  s.SetColours(7, 0);
  s.Locate(kProgressRow, 32);
  s.Print(" CHEKSUM &H" + checksum + " ");
  SuccessTune(p);
  PressAnyKey(p);
}

}  // namespace

int MachBlockLimit(bool board131) { return board131 ? kMachRows : kMachRows + 1; }

MachBlock MachBlockAt(const MachImageTable& table, bool board131, int blockNumber) {
  const auto index = static_cast<std::size_t>(blockNumber - 1);
  const std::size_t first = board131 ? kMachBlockValues * index : kCellsPerBlock130 * index;
  const std::size_t step = board131 ? 1 : 2;
  MachBlock block;
  unsigned long sum = 0;
  for (std::size_t i = 0; i < kMachBlockValues; ++i) {
    const char value = ValueSent(table[first + step * i], board131);
    block.bytes += value;
    sum += static_cast<unsigned char>(value);
  }
  block.checksum = engine::ChecksumText(sum);
  return block;
}

unsigned MachExpectedValue(const MachImageTable& table, bool board131, std::size_t q) {
  return board131 ? table[q] & 0x0Fu : table[2 * q + 1];
}

std::string MachFinalChecksum(const MachImageTable& table, bool board131) {
  unsigned long sum = 0;
  for (std::size_t q = 0; q < kMachCells; ++q) {
    sum += MachExpectedValue(table, board131, q);
  }
  return engine::ChecksumText(sum);
}

void TransferAndVerifyMach(Program& p) {
  const bool board131 = p.IsBoard131();
  if (SendBlocks(p, board131) == Transfer::kComplete) Verify(p, board131);
}

}  // namespace zev
