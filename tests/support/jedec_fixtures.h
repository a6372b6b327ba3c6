// Real JEDEC files of a MACH compiler, kept beside the project in
// shared/fixtures/jedec, found from this source file or the directory the
// test runs in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zev::test {

// The fixtures sit three levels above this source file, or above the
// directory the test runs in.
inline std::optional<std::filesystem::path> JedecFixtureFolder() {
  namespace fs = std::filesystem;
  const fs::path relative = fs::path("shared") / "fixtures" / "jedec";
  std::vector<fs::path> starts = {fs::path(__FILE__).parent_path() / ".." / ".." / ".."};
  for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
    starts.push_back(dir);
    if (dir == dir.root_path()) break;
  }
  for (const fs::path& start : starts) {
    std::error_code ignored;
    if (fs::is_directory(start / relative, ignored)) return start / relative;
  }
  return std::nullopt;
}

// Skips the test where the fixtures are missing; continuous integration
// always has them, so there (CI set) their absence fails it.
#define ZEV_SKIP_WITHOUT_FIXTURES(found, where)                                               \
  do {                                                                                        \
    if (!(found)) {                                                                           \
      if (std::getenv("CI") != nullptr) FAIL() << "CI is set and " << where << " is missing"; \
      GTEST_SKIP() << "no " << where;                                                         \
    }                                                                                         \
  } while (false)

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zev::test
