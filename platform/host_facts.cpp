/*
 * Asks the system who and where it is, falling back from source to source for the user.
 */
#include "platform/host_facts.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace zev {

std::string HostName() {
  std::array<char, 256> name{};
  // The last byte is held back and stays zero, so a name that fills the rest still ends.
  if (::gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::string LoginName() {
  std::array<char, 256> name{};
  // Without a terminal (cron, a build server) there is no session login.
  if (::getlogin_r(name.data(), name.size()) == 0) return name.data();
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr) {
    // pw_name points into the local buffer; the returned string is a copy.
    return found->pw_name;
  }
  const char* user = std::getenv("USER");
  return user == nullptr ? std::string() : std::string(user);
}

}  // namespace zev
