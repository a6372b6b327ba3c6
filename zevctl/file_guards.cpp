#include "zevctl/file_guards.h"

#include <filesystem>

#include "platform/posix_file_store.h"

namespace zev::ctl {

namespace {

SameFiles Usage(const std::string& detail, bool logIsImage) {
  return {{ExitStatus::kUsage, "usage", "usage", detail}, logIsImage};
}

}  // namespace

std::optional<FileIdentity> IdentityOfImage(const std::string& file) {
  if (file.empty() || file == "-") return std::nullopt;
  const std::filesystem::path path(file);
  PosixFileStore store(path.has_parent_path() ? path.parent_path().string() : ".");
  return store.IdentityOf(path.filename().string());
}

std::optional<SameFiles> FindSameFiles(const Request& request, const std::string& output,
                                       std::optional<FileIdentity> log) {
  const bool reads = request.command != Command::kRead && !request.file.empty();
  const std::optional<FileIdentity> input = reads ? IdentityOfImage(request.file) : std::nullopt;
  const std::optional<FileIdentity> written = IdentityOfImage(output);
  if (input && input == written) {
    return Usage(output + " is the file " + request.file + " itself: " + request.words +
                     " would write over what it reads; give another name",
                 false);
  }
  for (const auto& [image, name] : {std::pair{input, request.file}, std::pair{written, output}}) {
    if (log && image == log) {
      return Usage("the log " + request.log.value_or("") + " is the image file " + name +
                       ": give the log another name",
                   true);
    }
  }
  return std::nullopt;
}

}  // namespace zev::ctl
