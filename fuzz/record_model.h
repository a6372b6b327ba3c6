// A second, plain reading of Intel HEX and S-record text, written apart from
// the readers the targets check: every line split by hand, every digit
// looked up, the data kept by address in a map. It answers what the format
// says a file gives, the fault and its line included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/read_result.h"

namespace zev::fuzz {

struct ModelRead {
  std::optional<FormatError> error;
  std::map<std::uint64_t, std::uint8_t> data;
  std::string header;
  bool endMissing = false;
  // The first line with a byte outside the EPROM: every fault after it is that one.
  int outsideLine = 0;
};

ModelRead ModelIntelHex(std::string_view text, std::size_t epromSize);
ModelRead ModelSRecord(std::string_view text, std::size_t epromSize);

// The reader's result against the model's: the same fault on the same line,
// or the same bytes with 0xFF wherever the model has none and the same word
// on a missing end.
bool SameRead(const ReadResult& read, const ModelRead& model, std::size_t epromSize);

// What a target's first byte asks for: its low two bits pick the EPROM (the
// three sizes, or one of 1 to 16 bytes from the next four bits, whose edge the
// fuzzer can reach), its high two bits what the rest of the input is.
enum class RecordInput { kText, kRecords, kImage };
std::size_t EpromSizeFor(std::uint8_t choice);
RecordInput RecordInputFor(std::uint8_t choice);

}  // namespace zev::fuzz
