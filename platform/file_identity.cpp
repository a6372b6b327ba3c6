/*
 * Asks stat() for the identity behind a path; any failure, not just a missing file, gives nullopt.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace zev {

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace zev
