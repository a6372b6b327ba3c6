#include "formats/s_record.h"

#include <cstdint>

#include "formats/record_text.h"

namespace zev {

namespace {

// The count byte counts the address, the data and the checksum, so a record
// holds at most 255 - 2 - 1 bytes of data behind a two-byte address.
constexpr std::size_t kMaxCount = 255;
constexpr std::size_t kBytesPerRecord = 16;

// Address bytes by record type; 0 for S4, which no file may use.
constexpr std::size_t kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

bool IsData(int type) { return type >= 1 && type <= 3; }
bool IsCount(int type) { return type == 5 || type == 6; }
bool IsEnd(int type) { return type >= 7; }

void AppendRecord(std::string& text, int type, std::size_t addressBytes, std::uint64_t address,
                  std::string_view data) {
  std::string fields;
  fields += static_cast<char>(addressBytes + data.size() + 1);
  for (std::size_t k = addressBytes; k-- > 0;) fields += static_cast<char>(address >> (8 * k));
  fields += data;
  // The checksum is the one's complement of the sum of the other bytes.
  fields += static_cast<char>(~ByteSum(fields));
  text += 'S';
  text += static_cast<char>('0' + type);
  AppendHex(text, fields);
  text += '\n';
}

}  // namespace

ReadResult ReadSRecord(std::string_view text, std::size_t epromSize, std::uint64_t base) {
  EpromFill eprom(epromSize, base);
  std::string header;
  bool headerSeen = false;
  std::uint64_t dataRecords = 0;
  bool ended = false;
  // A count that matches the data before it, as the last record, also
  // makes a whole file: srecord writes no end record unless told where a
  // program starts.
  bool countLast = false;
  int outsideLine = 0;
  const std::vector<TextLine> lines = TextLines(text);
  for (const TextLine& line : lines) {
    if (IsBlank(line.text)) continue;
    const auto fault = [&](FormatFault f) { return ReadFault(eprom, outsideLine, line.number, f); };
    if (ended) return fault(FormatFault::kAfterEnd);
    if (line.text.front() != 'S') return fault(FormatFault::kBadCharacter);
    if (line.text.size() < 2) return fault(FormatFault::kTruncated);
    const char typeDigit = line.text[1];
    if (typeDigit < '0' || typeDigit > '9') return fault(FormatFault::kBadCharacter);
    const std::string_view digits = line.text.substr(2);
    if (!AllHexDigits(digits)) return fault(FormatFault::kBadCharacter);
    const std::string bytes = HexBytes(digits);
    if (bytes.empty()) return fault(FormatFault::kTruncated);
    const std::size_t count = static_cast<unsigned char>(bytes[0]);
    const std::size_t digitsNeeded = 2 * (count + 1);
    if (digits.size() < digitsNeeded) return fault(FormatFault::kTruncated);
    if (digits.size() > digitsNeeded) return fault(FormatFault::kTooLong);
    if (ByteSum(bytes) != 0xFF) return fault(FormatFault::kBadChecksum);

    const int type = typeDigit - '0';
    const std::size_t addressBytes = kAddressBytes[type];
    if (addressBytes == 0) return fault(FormatFault::kUnknownType);
    if (count < addressBytes + 1) return fault(FormatFault::kBadLength);
    const std::uint64_t address = BigEndian(std::string_view(bytes).substr(1, addressBytes));
    const std::string_view data =
        std::string_view(bytes).substr(1 + addressBytes, count - addressBytes - 1);
    // Counts and end records carry their number or start address alone.
    if ((IsCount(type) || IsEnd(type)) && !data.empty()) return fault(FormatFault::kBadLength);

    countLast = false;
    if (type == 0) {
      if (!headerSeen) header = data;
      headerSeen = true;
    } else if (IsData(type)) {
      if (const auto f = eprom.Put(address, data)) {
        if (*f != FormatFault::kBeyondEprom) return fault(*f);
        outsideLine = line.number;
      }
      ++dataRecords;
    } else if (IsCount(type)) {
      if (address != dataRecords) return fault(FormatFault::kBadCount);
      countLast = true;
    } else {
      ended = true;
    }
  }
  if (eprom.Outside()) return ReadFault(eprom, outsideLine, 0, FormatFault::kBeyondEprom);
  return eprom.Take(header, !ended && !countLast);
}

std::string WriteSRecord(std::string_view bytes, std::string_view header, std::uint64_t base) {
  const std::uint64_t top = base + (bytes.empty() ? 0 : bytes.size() - 1);
  const std::size_t addressBytes = top <= 0xFFFF ? 2 : top <= 0xFFFFFF ? 3 : 4;
  // S1 with S9, S2 with S8, S3 with S7.
  const int dataType = static_cast<int>(addressBytes) - 1;
  const int endType = 11 - static_cast<int>(addressBytes);
  std::string text;
  AppendRecord(text, 0, 2, 0, header.substr(0, kMaxCount - 2 - 1));
  for (std::uint64_t at = 0; at < bytes.size(); at += kBytesPerRecord) {
    AppendRecord(text, dataType, addressBytes, base + at, bytes.substr(at, kBytesPerRecord));
  }
  AppendRecord(text, endType, addressBytes, 0, {});
  return text;
}

}  // namespace zev
