// A .MAC file of any contents through the loader of both boards, the way a
// programming run reads it: the header check, then the body into a table
// that lives alone on the heap, so a write past its end is caught. The cells
// hold the body, then 255 up to the padding end, and nothing further moves;
// every block and expected value taken from the table stays inside it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/mach_blocks.h"
#include "formats/mac_loader.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/scenario.h"

namespace {

using zev::fuzz::Require;
using zev::fuzz::SumDigits;

constexpr std::uint16_t kUntouched = 0xC0DE;

void CheckBlocks(const zev::MachImageTable& table, zev::BoardModel model) {
  const bool board131 = model == zev::BoardModel::k131;
  const int limit = zev::engine::MachBlockLimit(model);
  Require(limit == (board131 ? 61 : 62));
  for (int n = 1; n <= limit; ++n) {
    const zev::engine::MachBlock block = zev::engine::MachBlockAt(table, model, n);
    Require(block.bytes.size() == 72);
    unsigned long sum = 0;
    for (std::size_t i = 0; i < 72; ++i) {
      const auto sent = static_cast<unsigned char>(block.bytes[i]);
      const std::uint16_t cell = board131 ? table[72 * (n - 1) + i] : table[144 * (n - 1) + 2 * i];
      Require(sent == (board131 ? (cell >> 4) & 15 : cell & 0xFF));
      sum += sent;
    }
    Require(block.checksum == SumDigits(sum));
  }
  unsigned long sum = 0;
  for (std::size_t q = 0; q < 4392; ++q) {
    const unsigned expected = zev::engine::MachExpectedValue(table, model, q);
    Require(expected == (board131 ? table[q] & 15u : table[2 * q + 1]));
    sum += expected;
  }
  Require(zev::engine::MachFinalChecksum(table, model) == SumDigits(sum));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zev::fuzz::FuzzInput input(data, size);
  const zev::BoardModel model =
      (input.Byte() & 1) != 0 ? zev::BoardModel::k131 : zev::BoardModel::k130;
  const bool board131 = model == zev::BoardModel::k131;
  const std::string contents = input.Rest();

  const std::string header = contents.substr(0, 8);
  Require(zev::MacHeaderAccepted(header, model) ==
          (contents.compare(0, 7, board131 ? "ZEV131 " : "ZEV130 ") == 0));

  zev::test::MemoryFileStore files;
  files.Put("FUZZ.MAC", contents);
  const auto file = files.OpenRead("FUZZ.MAC");
  Require(file->Read(zev::kMacHeaderLength) == header);

  auto table = std::make_unique<zev::MachImageTable>();
  table->fill(kUntouched);
  const std::size_t filled = zev::LoadMacBody(*file, model, *table);

  const std::size_t body = contents.size() - header.size();
  const std::size_t limit = board131 ? zev::kMachImageCapacity : 8785;
  const std::size_t padEnd = board131 ? 8133 : 8785;
  Require(filled == std::min(body, limit));
  for (std::size_t i = 0; i < table->size(); ++i) {
    const std::uint16_t cell = (*table)[i];
    if (i < filled) {
      Require(cell == static_cast<unsigned char>(contents[8 + i]));
    } else if (i < padEnd) {
      Require(cell == 255);
    } else {
      Require(cell == kUntouched);
    }
  }
  CheckBlocks(*table, model);
  return 0;
}
