#include "platform/own_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zev {

std::optional<std::string> MakeOwnFolders(const std::string& path) {
  // Each prefix ending before a slash, then the whole path; mkdir() of one
  // that exists says so, whoever made it in the meantime.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (!folder.empty() && ::mkdir(folder.c_str(), S_IRWXU) != 0) {
      struct stat facts {};
      if (errno != EEXIST) return folder + ": " + std::strerror(errno);
      if (::stat(folder.c_str(), &facts) != 0) return folder + ": " + std::strerror(errno);
      if (!S_ISDIR(facts.st_mode)) return folder + ": " + std::strerror(ENOTDIR);
    }
    if (end == std::string::npos) return std::nullopt;
  }
}

}  // namespace zev
