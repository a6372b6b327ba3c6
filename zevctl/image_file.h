// Image files by name: the format their extension (or --format) gives, the
// whole of a file read, and a file written the console's way, to a
// temporary name renamed when complete. "-" is standard input or output.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_store.h"
#include "zevctl/request.h"

namespace zev::ctl {

// Far past any image or JEDEC file of these devices: a file or a stream
// this large is the wrong one, not one to hold in memory.
constexpr std::size_t kLargestFile = std::size_t{16} << 20;

// The extension's format, else `given`; none when neither says it (a
// stream has no extension).
std::optional<ImageFormat> FormatOf(const std::string& file, std::optional<ImageFormat> given);

// The file as messages name it: "standard input" for "-".
std::string FileShown(const std::string& file);

// Raises RuntimeFailure with the file's error number; throws Refused (a
// file error) for a file or stream larger than kLargestFile.
std::string ReadImageFile(const std::string& file);

// Nothing reaches the name (or standard output) before Commit.
std::unique_ptr<OutputFile> CreateImageFile(const std::string& file);

}  // namespace zev::ctl
