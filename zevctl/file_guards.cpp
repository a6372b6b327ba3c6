/*
 * Finds out before a run whether two of its files are one. Files that exist are compared by
 * identity, and a log and an output that are both still to be made by directory and name.
 * FindSameFiles tests input against output first, then the log against each, and returns the first
 * clash as a refusal.
 */
#include "zevctl/file_guards.h"

#include <filesystem>

#include "platform/ascii_case.h"
#include "platform/posix_file_store.h"

namespace zev::ctl {

namespace {

namespace fs = std::filesystem;

Refusal Usage(const std::string& detail) { return {ExitStatus::kUsage, "usage", "usage", detail}; }

// Two names of files still to be made: one file when they are one path, the
// file name without regard to case as the file store takes it.
bool SameNewFile(const std::string& a, const std::string& b) {
  // An empty name or a stream is no file, so it clashes with nothing.
  if (a.empty() || b.empty() || a == "-" || b == "-") return false;
  const fs::path x = fs::absolute(a).lexically_normal();
  const fs::path y = fs::absolute(b).lexically_normal();
  return IdentityOfPath(x.parent_path().string()) == IdentityOfPath(y.parent_path().string()) &&
         SameIgnoringCase(x.filename().string(), y.filename().string());
}

}  // namespace

std::optional<FileIdentity> IdentityOfImage(const std::string& file) {
  if (file.empty() || file == "-") return std::nullopt;
  const std::filesystem::path path(file);
  // A bare name has no parent path, so the store is opened on the current directory.
  PosixFileStore store(path.has_parent_path() ? path.parent_path().string() : ".");
  return store.IdentityOf(path.filename().string());
}

std::optional<SameFiles> FindSameFiles(const Request& request, const std::string& output) {
  // For read, request.file is the file to be written, not an input.
  const bool reads = request.command != Command::kRead && !request.file.empty();
  const std::optional<FileIdentity> input = reads ? IdentityOfImage(request.file) : std::nullopt;
  const std::optional<FileIdentity> written = IdentityOfImage(output);
  // `input` is tested first because two empty optionals compare equal: standard input converted to
  // a file not yet made would otherwise count as a clash.
  if (input && input == written) {
    return SameFiles{Usage(output + " is the file " + request.file + " itself: " + request.words +
                           " would write over what it reads; give another name")};
  }
  if (!request.log) return std::nullopt;
  const std::string& logName = *request.log;
  const std::optional<FileIdentity> log = IdentityOfPath(logName);
  const auto refused = [&](const std::string& image) {
    return SameFiles{
        Usage("the log " + logName + " is the image file " + image + ": give the log another name"),
        true};
  };
  if (log && input == log) return refused(request.file);
  if (log && written == log) return refused(output);
  // With neither file there to identify, only the names are left to compare.
  if (!log && !written && SameNewFile(logName, output)) return refused(output);
  return std::nullopt;
}

}  // namespace zev::ctl
