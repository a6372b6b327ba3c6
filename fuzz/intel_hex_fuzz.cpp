// Intel HEX text through the reader, against the model reading: the same
// fault on the same line, or the same EPROM bytes. The text is the input
// itself, or records assembled from it with their lengths and checksums
// (one in a while wrong), so that the rules behind the checksum are reached.
// An accepted image, and any bytes taken as an image, written out read back
// unchanged, by the reader and by the model.
#include <cstdint>
#include <string>

#include "formats/intel_hex.h"
#include "formats/record_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/record_model.h"

namespace {

using zev::fuzz::Require;

// Each record: a byte with the type (low 3 bits), a wrong checksum (bit 6)
// and a CR LF line end (bit 7); the offset (2 bytes), a length, the data.
std::string AssembledRecords(zev::fuzz::FuzzInput& input) {
  std::string text;
  while (!input.Empty()) {
    const std::uint8_t kind = input.Byte();
    const std::size_t offset = input.Word();
    const std::uint8_t length = input.Byte();
    std::string fields;
    fields += static_cast<char>(length);
    fields += static_cast<char>(offset >> 8);
    fields += static_cast<char>(offset & 0xFF);
    fields += static_cast<char>(kind & 7);
    fields += input.Bytes(length);
    fields += static_cast<char>(-zev::ByteSum(fields) + (kind >> 6 & 1));
    text += ':';
    zev::AppendHex(text, fields);
    text += kind & 128 ? "\r\n" : "\n";
  }
  return text;
}

void CheckWritten(const std::string& bytes) {
  const std::string text = zev::WriteIntelHex(bytes);
  const zev::ReadResult back = zev::ReadIntelHex(text, bytes.size());
  const auto* image = std::get_if<zev::EpromImage>(&back);
  Require(image != nullptr && image->bytes == bytes);
  Require(zev::fuzz::SameRead(back, zev::fuzz::ModelIntelHex(text, bytes.size()), bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zev::fuzz::FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::size_t epromSize = zev::fuzz::EpromSizeFor(choice);
  std::string text;
  switch (zev::fuzz::RecordInputFor(choice)) {
    case zev::fuzz::RecordInput::kImage:
      CheckWritten(input.Rest());
      return 0;
    case zev::fuzz::RecordInput::kRecords:
      text = AssembledRecords(input);
      break;
    case zev::fuzz::RecordInput::kText:
      text = input.Rest();
      break;
  }
  const zev::ReadResult read = zev::ReadIntelHex(text, epromSize);
  Require(zev::fuzz::SameRead(read, zev::fuzz::ModelIntelHex(text, epromSize), epromSize));
  if (const auto* image = std::get_if<zev::EpromImage>(&read)) CheckWritten(image->bytes);
  return 0;
}
