/*
 * Settles what file a command works on and in which format, and loads it when the command reads
 * one. Faults that the options and the name can show are refused before the file is opened; then
 * come reading, hashing and, for an EPROM, decoding. Commands without an input file leave early
 * with the name and format alone.
 */
#include "zevctl/input.h"

#include "formats/sha256.h"
#include "zevctl/eprom_image.h"
#include "zevctl/image_file.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

[[noreturn]] void Usage(const std::string& detail) {
  throw Refused{{ExitStatus::kUsage, "usage", "usage", detail}};
}

bool ForMach(const Request& request) { return request.device == engine::Device::kMach; }

bool IsText(ImageFormat format) {
  return format == ImageFormat::kIntelHex || format == ImageFormat::kSRecord;
}

// A raw image has no addresses to move.
void RequireTextForBase(const Request& request, ImageFormat format) {
  // Called once the format is final: for read from the name and option, for an EPROM's program or
  // verify only after the content has been looked at.
  if (request.base && !IsText(format)) {
    Usage("--base places the addresses of an Intel HEX or S-record file; " +
          FileShown(request.file) + " is not one");
  }
}

}  // namespace

Input PrepareInput(const Request& request) {
  Input input;
  input.name = request.file;
  // Raw is a provisional answer for a name and option that say nothing; an EPROM to program or
  // verify has its format worked out again below.
  input.format = FormatOf(request.file, request.format).value_or(ImageFormat::kRaw);
  if (request.base && ForMach(request)) Usage("--base is for EPROM images");
  switch (request.command) {
    case Command::kIdentify:
    case Command::kBlank:
    case Command::kErase:
      return input;
    case Command::kRead:
      // What the file will hold decides its format; a wrong one is refused
      // before the board is asked.
      if (ForMach(request) && input.format != ImageFormat::kMac && request.file != "-") {
        // Standard output passes, having no extension to be wrong, and is set to .MAC with the
        // rest below.
        Usage("the MACH is read into a .MAC file");
      }
      if (ForMach(request)) input.format = ImageFormat::kMac;
      if (input.format == ImageFormat::kJedec) Usage("an EPROM is not read into a JEDEC file");
      RequireTextForBase(request, input.format);
      return input;
    case Command::kConvert:
    case Command::kCheck:
      // A stream has no extension to test, so it is taken to be JEDEC.
      if (input.format != ImageFormat::kJedec && request.file != "-") {
        Usage(request.file + " is not a .JED file");
      }
      input.format = ImageFormat::kJedec;
      break;
    case Command::kProgram:
    case Command::kVerify:
      // A stream carries a .MAC for the MACH unless --format says otherwise.
      if (ForMach(request) && request.file == "-") input.format = ImageFormat::kMac;
      break;
  }
  input.bytes = ReadImageFile(request.file);
  // The hash is of the file as stored, not of the decoded bytes: the same image as .hex and as
  // .bin has two different hashes.
  input.sha256 = Sha256Hex(input.bytes);
  const bool epromImage =
      (request.command == Command::kProgram || request.command == Command::kVerify) &&
      !ForMach(request);
  if (epromImage) {
    const std::string shown = FileShown(request.file);
    // The extension is asked for without the option as fallback, so that EpromFormatOf can tell a
    // format the name gives from one --format gives.
    input.format =
        EpromFormatOf(FormatOf(request.file, std::nullopt), request.format, input.bytes, shown);
    RequireTextForBase(request, input.format);
    EpromDecoding decoding =
        DecodeEpromImage(input.bytes, input.format, request.base.value_or(0), shown);
    input.eprom = std::move(decoding.bytes);
    input.warning = std::move(decoding.warning);
    input.data = decoding.data;
  }
  return input;
}

}  // namespace zev::ctl
