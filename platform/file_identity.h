// Which file a name stands for, whatever the name: the device and inode, so
// that two names (a link, another case, another path) of one file are seen
// to be one file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace zev {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file a path leads to, links followed; nullopt when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

}  // namespace zev
