/*
 * Reads and writes whole image files by name, "-" standing for the standard streams. A name is
 * split into a directory, for which a file store is opened, and the name to find in it. Reading
 * gathers the content in memory in chunks, and writing hands back an OutputFile that the caller
 * must commit. The format comes from the extension alone, never from the content.
 */
#include "zevctl/image_file.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/posix_file_store.h"
#include "platform/standard_streams.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

constexpr std::string_view kStream = "-";
constexpr std::size_t kChunk = 1 << 16;

// Keys are in lower case with their dot, the form FormatOf brings an extension to before it looks
// here; a key with a capital would never be found.
const std::map<std::string, ImageFormat> kExtensions = {
    {".bin", ImageFormat::kRaw},      {".hex", ImageFormat::kIntelHex},
    {".ihx", ImageFormat::kIntelHex}, {".s19", ImageFormat::kSRecord},
    {".s28", ImageFormat::kSRecord},  {".s37", ImageFormat::kSRecord},
    {".srec", ImageFormat::kSRecord}, {".mot", ImageFormat::kSRecord},
    {".mac", ImageFormat::kMac},      {".jed", ImageFormat::kJedec}};

// The bytes go out whole when the reading is complete, never half of them.
class StandardOutputFile : public OutputFile {
 public:
  // Output is held in memory until Commit, so an object dropped without it leaves standard output
  // untouched.
  void Write(std::string_view bytes) override { bytes_ += bytes; }
  void Commit() override { WriteStandardOutput(bytes_); }

 private:
  std::string bytes_;
};

// The directory's store and the name inside it: the store finds a name
// whatever its case, as the console's listing shows names upper-cased.
struct Place {
  PosixFileStore store;
  std::string name;
};

Place PlaceOf(const std::string& file) {
  const std::filesystem::path path(file);
  const std::string directory = path.has_parent_path() ? path.parent_path().string() : ".";
  return {PosixFileStore(directory), path.filename().string()};
}

[[noreturn]] void TooLarge(const std::string& file) {
  throw Refused{
      {ExitStatus::kFile, "file_error", "file", FileShown(file) + " is larger than 16 MiB"}};
}

}  // namespace

std::optional<ImageFormat> FormatOf(const std::string& file, std::optional<ImageFormat> given) {
  std::string extension = std::filesystem::path(file).extension().string();
  // Only A to Z are lowered, by adding 32, so the result does not hang on the locale: .HEX and
  // .Hex both become .hex.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (file != kStream) {
    if (const auto known = kExtensions.find(extension); known != kExtensions.end()) {
      return known->second;
    }
  }
  return given;
}

std::string FileShown(const std::string& file) { return file == kStream ? "standard input" : file; }

std::string ReadImageFile(const std::string& file) {
  if (file == kStream) {
    std::string bytes = ReadStandardInput(kLargestFile);
    if (bytes.size() > kLargestFile) TooLarge(file);
    return bytes;
  }
  Place place = PlaceOf(file);
  const std::unique_ptr<InputFile> input = place.store.OpenRead(place.name);
  std::string bytes;
  for (;;) {
    const std::string chunk = input->Read(kChunk);
    bytes += chunk;
    // A chunk shorter than asked for marks the end of the file. One of exactly 131072 bytes fills
    // two chunks of 65536 and ends with a third, empty read.
    if (chunk.size() < kChunk) return bytes;
    if (bytes.size() > kLargestFile) TooLarge(file);
  }
}

std::unique_ptr<OutputFile> CreateImageFile(const std::string& file) {
  if (file == kStream) return std::make_unique<StandardOutputFile>();
  Place place = PlaceOf(file);
  return place.store.Create(place.name);
}

}  // namespace zev::ctl
