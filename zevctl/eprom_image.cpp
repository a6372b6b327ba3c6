/*
 * Moves EPROM images between a file's form and the plain bytes a board takes. For reading,
 * EpromFormatOf first settles the format from name, option and content, and DecodeEpromImage then
 * trusts that choice. Raw bytes pass through unchanged, while Intel HEX and S-record text go
 * through their own readers and writers, which take the base address. Faults leave as a thrown
 * Refused, so a caller that gets a value back has no status to test.
 */
#include "zevctl/eprom_image.h"

#include <variant>

#include "device/eprom_types.h"
#include "device/hex_text.h"
#include "formats/intel_hex.h"
#include "formats/record_text.h"
#include "formats/s_record.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

constexpr std::string_view kHeaderText = "zevctl";

[[noreturn]] void NotAnEpromImage() {
  throw Refused{
      {ExitStatus::kUsage, "usage", "file", "a JEDEC file is no EPROM image (convert it first)"}};
}

[[noreturn]] void FileFault(const char* result, const std::string& detail) {
  throw Refused{{ExitStatus::kFile, result, "file", detail}};
}

ImageFormat FormatOfKind(RecordKind kind) {
  return kind == RecordKind::kIntelHex ? ImageFormat::kIntelHex : ImageFormat::kSRecord;
}

std::string Range(std::uint64_t first, std::uint64_t last) {
  return HexText(first, 4) + "-" + HexText(last, 4);
}

}  // namespace

std::string OutsideEprom(AddressSpan span, std::size_t size, std::string_view eprom) {
  std::string text = "the data spans " + Range(span.first, span.last);
  const std::optional<std::uint64_t> base = FittingBase(span, size);
  if (!base) {
    return text + ", more than " + std::string(eprom) + "'s " + std::to_string(size) + " bytes";
  }
  // Base 0 is written bare and any other in hexadecimal after 0x, so that 32768 appears as 0x8000,
  // ready to be given as the option's value.
  const std::string option = *base == 0 ? "0" : "0x" + HexText(*base, 1);
  return text + "; --base " + option + " puts it at " +
         Range(span.first - *base, span.last - *base);
}

// The extension outranks --format: `given` decides only when the name says nothing. Its one other
// effect is to lift the refusal of record text in a .bin: such a file is refused with no --format
// and with -f srec alike, and taken as bytes with -f bin.
ImageFormat EpromFormatOf(std::optional<ImageFormat> named, std::optional<ImageFormat> given,
                          std::string_view file, const std::string& shown) {
  const std::optional<RecordKind> kind = RecordKindOf(file);
  if (named) {
    // Text taken for bytes would be burned as its characters.
    if (*named == ImageFormat::kRaw && given != ImageFormat::kRaw && kind) {
      FileFault("text_as_bytes", shown +
                                     (*kind == RecordKind::kIntelHex
                                          ? " looks like an Intel HEX file: name it .hex"
                                          : " looks like an S-record file: name it .s19") +
                                     ", or give -f bin to program its text as bytes");
    }
    return *named;
  }
  if (given) return *given;
  if (!kind) {
    FileFault("unknown_format", shown + ": unknown image format (give -f bin, ihex or srec)");
  }
  return FormatOfKind(*kind);
}

EpromDecoding DecodeEpromImage(std::string_view file, ImageFormat format, std::uint64_t base,
                               const std::string& shown) {
  ReadResult read;
  switch (format) {
    // Raw bytes carry no addresses, so `base` plays no part here and the result has neither a
    // warning nor a data span.
    case ImageFormat::kRaw:
    case ImageFormat::kMac:
      return {std::string(file), std::nullopt, std::nullopt};
    case ImageFormat::kIntelHex:
      read = ReadIntelHex(file, kLargestEpromSize, base);
      break;
    case ImageFormat::kSRecord:
      read = ReadSRecord(file, kLargestEpromSize, base);
      break;
    case ImageFormat::kJedec:
      NotAnEpromImage();
  }
  if (const auto* error = std::get_if<FormatError>(&read)) {
    // The hint needs the span of the data, so a fault that comes without one is reported as a
    // malformed file instead. The limit is the largest EPROM's size, as the type on the board
    // plays no part here.
    if (error->fault == FormatFault::kBeyondEprom && error->data) {
      FileFault("outside_eprom",
                OutsideEprom(*error->data, kLargestEpromSize, "the largest EPROM"));
    }
    FileFault("malformed_file", Describe(*error));
  }
  EpromImage& image = std::get<EpromImage>(read);
  std::optional<std::string> warning;
  // A missing end record is no error to the reader: the bytes are returned and the caller is left
  // to say the warning.
  if (image.endMissing) warning = shown + ": no end record: the file may be cut short";
  return {std::move(image.bytes), std::move(warning), image.data};
}

// Decoded text is filled with FF to the largest EPROM's size, so its length says nothing and the
// trailing FFs are dropped: 12 34 FF FF counts as 2 bytes from text but 4 from a raw file. An
// image of FF alone gives 0.
std::size_t EpromImageSize(std::string_view image, ImageFormat format) {
  if (format != ImageFormat::kIntelHex && format != ImageFormat::kSRecord) return image.size();
  const std::size_t last = image.find_last_not_of('\xFF');
  return last == std::string_view::npos ? 0 : last + 1;
}

std::string EncodeEpromImage(std::string_view bytes, ImageFormat format, std::uint64_t base) {
  switch (format) {
    case ImageFormat::kRaw:
    case ImageFormat::kMac:
      return std::string(bytes);
    case ImageFormat::kIntelHex:
      return WriteIntelHex(bytes, base);
    case ImageFormat::kSRecord:
      return WriteSRecord(bytes, kHeaderText, base);
    case ImageFormat::kJedec:
      break;
  }
  NotAnEpromImage();
}

}  // namespace zev::ctl
