/*
 * Turns the bytes of a .MAC or JEDEC file into the image table for one board model, or throws
 * Refused with the reason. Both formats end in the same loader: a JEDEC file is first read as text
 * and converted to .MAC bytes in memory, so the loader's model test applies to it as well. No
 * state is kept between calls, and the caller owns the table it gets back.
 */
#include "zevctl/mach_image.h"

#include <algorithm>

#include "formats/jedec.h"
#include "formats/mac_loader.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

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
  BytesInputFile bytes(file);
  // The loader's false becomes a Refused with the wrong-board status, so callers need no result to
  // test: once this returns, the table is filled.
  if (!LoadMac(bytes, model, table)) {
    throw Refused{
        {ExitStatus::kWrongBoard, "wrong_model", "image",
         "the .MAC file is not an image for a " + std::string(MacSignature(model)) + "board"}};
  }
}

// The text as the console's conversion reads it.
std::string JedecText(std::string_view file) {
  BytesInputFile bytes(file);
  return ReadJedecText(bytes);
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
  // When the list holds no device check, find_if gives end() and only the test of all the checks
  // below decides. This test has to stay ahead of the one that reads force.
  if (device != checks.end() && !device->passed) {
    throw Refused{{ExitStatus::kFile, "jedec_check_failed", "JEDEC check",
                   "the file is for a " + ClippedJedecValue(device->fileSays) + ", not a " +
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
    // A .MAC file leaves checks unset, which tells it from a JEDEC file whose checks were run.
    return image;
  }
  if (format != ImageFormat::kJedec) {
    throw Refused{{ExitStatus::kUsage, "usage", "file", "a MACH takes a .MAC or a .JED file"}};
  }
  const JedecConversion conversion = ConvertJedecFile(file, model, protection);
  image.checks = conversion.checks;
  // The checks come with the conversion, so they can only be judged after it; a refusal here
  // leaves before the converted bytes reach the table.
  RequirePassed(conversion.checks, force);
  LoadMacImage(conversion.mac, model, *image.table);
  return image;
}

}  // namespace zev::ctl
