#include "zevctl/eprom_image.h"

#include <variant>

#include "device/eprom_types.h"
#include "formats/intel_hex.h"
#include "formats/s_record.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

constexpr std::string_view kHeaderText = "zevctl";

[[noreturn]] void NotAnEpromImage() {
  throw Refused{
      {ExitStatus::kUsage, "usage", "file", "a JEDEC file is no EPROM image (convert it first)"}};
}

}  // namespace

std::string DecodeEpromImage(std::string_view file, ImageFormat format) {
  ReadResult read;
  switch (format) {
    case ImageFormat::kRaw:
    case ImageFormat::kMac:
      return std::string(file);
    case ImageFormat::kIntelHex:
      read = ReadIntelHex(file, kLargestEpromSize);
      break;
    case ImageFormat::kSRecord:
      read = ReadSRecord(file, kLargestEpromSize);
      break;
    case ImageFormat::kJedec:
      NotAnEpromImage();
  }
  if (const auto* error = std::get_if<FormatError>(&read)) {
    throw Refused{{ExitStatus::kFile, "malformed_file", "file", Describe(*error)}};
  }
  return std::get<EpromImage>(read).bytes;
}

std::size_t EpromImageSize(std::string_view image, ImageFormat format) {
  if (format != ImageFormat::kIntelHex && format != ImageFormat::kSRecord) return image.size();
  const std::size_t last = image.find_last_not_of('\xFF');
  return last == std::string_view::npos ? 0 : last + 1;
}

std::string EncodeEpromImage(std::string_view bytes, ImageFormat format) {
  switch (format) {
    case ImageFormat::kRaw:
    case ImageFormat::kMac:
      return std::string(bytes);
    case ImageFormat::kIntelHex:
      return WriteIntelHex(bytes);
    case ImageFormat::kSRecord:
      return WriteSRecord(bytes, kHeaderText);
    case ImageFormat::kJedec:
      break;
  }
  NotAnEpromImage();
}

}  // namespace zev::ctl
