#include "formats/intel_hex.h"

#include <algorithm>
#include <cstdint>

#include "formats/record_text.h"

namespace zev {

namespace {

enum RecordType : std::uint8_t {
  kData = 0x00,
  kEnd = 0x01,
  kSegmentAddress = 0x02,
  kSegmentStart = 0x03,
  kLinearAddress = 0x04,
  kLinearStart = 0x05,
};

// Length, two address bytes and the type before the data; the checksum after.
constexpr std::size_t kFieldsBeforeData = 4;
constexpr std::size_t kRecordOverhead = kFieldsBeforeData + 1;
constexpr std::size_t kBytesPerRecord = 16;

// The data length each type but data allows.
std::size_t FixedLength(std::uint8_t type) {
  switch (type) {
    case kSegmentAddress:
    case kLinearAddress:
      return 2;
    case kSegmentStart:
    case kLinearStart:
      return 4;
    default:
      return 0;
  }
}

void AppendRecord(std::string& text, std::uint8_t type, std::uint16_t offset,
                  std::string_view data) {
  std::string fields;
  fields += static_cast<char>(data.size());
  fields += static_cast<char>(offset >> 8);
  fields += static_cast<char>(offset & 0xFF);
  fields += static_cast<char>(type);
  fields += data;
  // The record's bytes, checksum included, sum to 0.
  fields += static_cast<char>(-ByteSum(fields));
  text += ':';
  AppendHex(text, fields);
  text += '\n';
}

}  // namespace

ReadResult ReadIntelHex(std::string_view text, std::size_t epromSize, std::uint64_t base) {
  EpromFill eprom(epromSize, base);
  // A record's offset is added to the base of the last 02 or 04 record. A
  // record is not wrapped round its 64 KiB segment: outside the EPROM it is
  // refused, which for these sizes covers any wrap.
  std::uint64_t segment = 0;
  bool ended = false;
  int outsideLine = 0;
  const std::vector<TextLine> lines = TextLines(text);
  for (const TextLine& line : lines) {
    if (IsBlank(line.text)) continue;
    const auto fault = [&](FormatFault f) { return ReadFault(eprom, outsideLine, line.number, f); };
    if (ended) return fault(FormatFault::kAfterEnd);
    if (line.text.front() != ':') return fault(FormatFault::kBadCharacter);
    const std::string_view digits = line.text.substr(1);
    if (!AllHexDigits(digits)) return fault(FormatFault::kBadCharacter);
    const std::string bytes = HexBytes(digits);
    if (bytes.empty()) return fault(FormatFault::kTruncated);
    const std::size_t length = static_cast<unsigned char>(bytes[0]);
    const std::size_t digitsNeeded = 2 * (length + kRecordOverhead);
    if (digits.size() < digitsNeeded) return fault(FormatFault::kTruncated);
    if (digits.size() > digitsNeeded) return fault(FormatFault::kTooLong);
    if (ByteSum(bytes) != 0) return fault(FormatFault::kBadChecksum);

    const auto type = static_cast<std::uint8_t>(bytes[3]);
    if (type > kLinearStart) return fault(FormatFault::kUnknownType);
    if (type != kData && length != FixedLength(type)) return fault(FormatFault::kBadLength);
    const std::uint64_t offset = BigEndian(std::string_view(bytes).substr(1, 2));
    const std::string_view data = std::string_view(bytes).substr(kFieldsBeforeData, length);
    switch (type) {
      case kData:
        if (const auto f = eprom.Put(segment + offset, data)) {
          if (*f != FormatFault::kBeyondEprom) return fault(*f);
          outsideLine = line.number;
        }
        break;
      case kEnd:
        ended = true;
        break;
      case kSegmentAddress:
        segment = BigEndian(data) << 4;
        break;
      case kLinearAddress:
        segment = BigEndian(data) << 16;
        break;
      default:
        // Where a program starts means nothing to an EPROM.
        break;
    }
  }
  if (eprom.Outside()) return ReadFault(eprom, outsideLine, 0, FormatFault::kBeyondEprom);
  // Every writer ends the file with the record: without it the file was cut.
  if (!ended) {
    return FormatError{static_cast<int>(lines.size()) + 1, FormatFault::kMissingEnd};
  }
  return eprom.Take("", false);
}

std::string WriteIntelHex(std::string_view bytes, std::uint64_t base) {
  std::string text;
  std::uint64_t upper = 0;
  for (std::uint64_t at = 0; at < bytes.size();) {
    const std::uint64_t address = base + at;
    if (address >> 16 != upper) {
      upper = address >> 16;
      const char linear[] = {static_cast<char>(upper >> 8), static_cast<char>(upper & 0xFF)};
      AppendRecord(text, kLinearAddress, 0, std::string_view(linear, 2));
    }
    // No record crosses the end of its 64 KiB segment.
    const std::uint64_t length =
        std::min<std::uint64_t>(kBytesPerRecord, 0x10000 - (address & 0xFFFF));
    AppendRecord(text, kData, static_cast<std::uint16_t>(address & 0xFFFF),
                 bytes.substr(at, length));
    at += length;
  }
  AppendRecord(text, kEnd, 0, {});
  return text;
}

}  // namespace zev
