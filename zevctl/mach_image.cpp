#include "zevctl/mach_image.h"

#include <algorithm>

#include "formats/jedec.h"
#include "formats/mac_loader.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

// A file already in memory, read as the console reads one from the disk.
class BytesFile : public InputFile {
 public:
  explicit BytesFile(std::string_view bytes) : bytes_(bytes) {}
  std::string Read(std::size_t n) override {
    const std::string_view taken = bytes_.substr(0, n);
    bytes_.remove_prefix(taken.size());
    return std::string(taken);
  }

 private:
  std::string_view bytes_;
};

std::string FailedChecks(const std::vector<JedecCheck>& checks) {
  std::string names;
  for (const JedecCheck& check : checks) {
    if (check.passed) continue;
    if (!names.empty()) names += ", ";
    names += check.Name();
  }
  return names;
}

// Loaded as the console loads the file it picked.
void LoadMacImage(std::string_view file, BoardModel model, MachImageTable& table) {
  BytesFile bytes(file);
  if (!LoadMac(bytes, model, table)) {
    throw Refused{
        {ExitStatus::kWrongBoard, "wrong_model", "image",
         "the .MAC file is not an image for a " + std::string(MacSignature(model)) + "board"}};
  }
}

// The text as the console's conversion reads it.
std::string JedecText(std::string_view file) {
  BytesFile bytes(file);
  return ReadJedecText(bytes);
}

// Longer values are cut, so that a check's line fits 80 columns.
std::string Clipped(const std::string& value) {
  constexpr std::size_t kWidth = 24;
  if (value.size() <= kWidth) return value;
  return value.substr(0, kWidth - 3) + "...";
}

// A sum is four hex digits; anything else says why there is none.
bool IsSum(const std::string& value) {
  return value.size() == 4 && value.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

JedecConversion ConvertJedecFile(std::string_view file, BoardModel model,
                                 MachProtection protection) {
  return ConvertJedec(JedecText(file), model, protection);
}

std::vector<JedecCheck> CheckJedecFile(std::string_view file, std::optional<BoardModel> model) {
  return CheckJedec(JedecText(file), model);
}

void RequirePassed(const std::vector<JedecCheck>& checks, bool force) {
  // A fuse map for another device is never what the board should burn.
  const auto device = std::find_if(checks.begin(), checks.end(), [](const JedecCheck& c) {
    return c.kind == JedecCheckKind::kDevice;
  });
  if (device != checks.end() && !device->passed) {
    throw Refused{{ExitStatus::kFile, "jedec_check_failed", "JEDEC check",
                   "the file is for a " + Clipped(device->fileSays) + ", not a " +
                       device->computed + " (--force does not pass another device)"}};
  }
  if (force || AllChecksPassed(checks)) return;
  throw Refused{{ExitStatus::kFile, "jedec_check_failed", "JEDEC check",
                 FailedChecks(checks) + " failed (--force goes on all the same)"}};
}

MachImage MachImageFor(std::string_view file, ImageFormat format, BoardModel model,
                       MachProtection protection, bool force) {
  MachImage image;
  if (format == ImageFormat::kMac) {
    LoadMacImage(file, model, *image.table);
    return image;
  }
  if (format != ImageFormat::kJedec) {
    throw Refused{{ExitStatus::kUsage, "usage", "file", "a MACH takes a .MAC or a .JED file"}};
  }
  const JedecConversion conversion = ConvertJedecFile(file, model, protection);
  image.checks = conversion.checks;
  RequirePassed(conversion.checks, force);
  LoadMacImage(conversion.mac, model, *image.table);
  return image;
}

std::string CheckLine(const JedecCheck& check) {
  const std::string name = std::string(check.Name()) + ": ";
  if (check.kind == JedecCheckKind::kDevice && check.computed.empty()) {
    return name + "not compared (no board and no --model)";
  }
  std::string line = name + (check.passed ? "ok" : "FAILED");
  const std::string says = check.fileSays == kJedecNotGiven
                               ? std::string("not in the file")
                               : "file says " + Clipped(check.fileSays);
  switch (check.kind) {
    case JedecCheckKind::kFrame:
      line += ", " + check.fileSays;
      if (!check.passed) line += ", expected " + check.computed;
      break;
    case JedecCheckKind::kTransmissionChecksum:
    case JedecCheckKind::kFuseChecksum:
      // Without a sum, why there is none.
      line += IsSum(check.computed) ? ", " + says + ", computed " + check.computed
                                    : ", " + check.computed;
      break;
    case JedecCheckKind::kFuseCount:
    case JedecCheckKind::kDevice:
      line += ", " + says + ", expected " + check.computed;
      break;
    case JedecCheckKind::kFuseLines:
      // Nothing computed: the file's fuses could not be told.
      line += ", " + check.fileSays;
      if (!check.computed.empty()) {
        line += (check.passed ? ", " : ", expected ") + check.computed;
      }
      break;
  }
  // Whatever a file makes a check say, one line on an 80-column terminal.
  constexpr std::size_t kColumns = 80;
  if (line.size() > kColumns) line = line.substr(0, kColumns - 3) + "...";
  return line;
}

}  // namespace zev::ctl
