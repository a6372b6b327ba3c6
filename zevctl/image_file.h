// Image files by name: the format their extension (or --format) gives, the
// whole of a file read, and a file written the console's way, to a
// temporary name renamed when complete. "-" is standard input or output.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/file_store.h"
#include "zevctl/request.h"

namespace zev::ctl {

// The extension's format, else `given`, else raw.
ImageFormat FormatOf(const std::string& file, std::optional<ImageFormat> given);

// Raises RuntimeFailure with the file's error number.
std::string ReadImageFile(const std::string& file);

// Nothing reaches the name (or standard output) before Commit.
std::unique_ptr<OutputFile> CreateImageFile(const std::string& file);

}  // namespace zev::ctl
