// S-record text through the reader, against the model reading: the same
// fault on the same line, or the same EPROM bytes and header. The text is the
// input itself, or records assembled from it with their counts and checksums
// (one in a while wrong), so that the rules behind the checksum are reached.
// An accepted image, and any bytes taken as an image, written out read back
// unchanged with their header, by the reader and by the model.
#include <cstdint>
#include <string>

#include "formats/record_text.h"
#include "formats/s_record.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/record_model.h"

namespace {

using zev::fuzz::Require;

// Each record: a byte with the type (low 4 bits, modulo 10), a wrong
// checksum (bit 6) and a CR LF line end (bit 7); the address and data bytes
// behind a length.
std::string AssembledRecords(zev::fuzz::FuzzInput& input) {
  std::string text;
  while (!input.Empty()) {
    const std::uint8_t kind = input.Byte();
    const std::uint8_t length = input.Byte();
    const std::string addressAndData = input.Bytes(std::min<std::size_t>(length, 254));
    std::string fields;
    fields += static_cast<char>(addressAndData.size() + 1);
    fields += addressAndData;
    fields += static_cast<char>(~zev::ByteSum(fields) + (kind >> 6 & 1));
    text += 'S';
    text += static_cast<char>('0' + (kind & 15) % 10);
    zev::AppendHex(text, fields);
    text += kind & 128 ? "\r\n" : "\n";
  }
  return text;
}

void CheckWritten(const std::string& bytes, const std::string& header) {
  const std::string text = zev::WriteSRecord(bytes, header);
  const zev::ReadResult back = zev::ReadSRecord(text, bytes.size());
  const auto* image = std::get_if<zev::EpromImage>(&back);
  Require(image != nullptr && image->bytes == bytes);
  Require(image->header == header.substr(0, 252));
  Require(zev::fuzz::SameRead(back, zev::fuzz::ModelSRecord(text, bytes.size()), bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zev::fuzz::FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::size_t epromSize = zev::fuzz::EpromSizeFor(choice);
  std::string text;
  switch (zev::fuzz::RecordInputFor(choice)) {
    case zev::fuzz::RecordInput::kImage: {
      // A header of up to 255 bytes, then the image.
      const std::string header = input.Bytes(input.Byte());
      CheckWritten(input.Rest(), header);
      return 0;
    }
    case zev::fuzz::RecordInput::kRecords:
      text = AssembledRecords(input);
      break;
    case zev::fuzz::RecordInput::kText:
      text = input.Rest();
      break;
  }
  const zev::ReadResult read = zev::ReadSRecord(text, epromSize);
  Require(zev::fuzz::SameRead(read, zev::fuzz::ModelSRecord(text, epromSize), epromSize));
  if (const auto* image = std::get_if<zev::EpromImage>(&read)) {
    CheckWritten(image->bytes, image->header);
  }
  return 0;
}
