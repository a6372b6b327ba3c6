#include "platform/file_store.h"

namespace zev {

bool IsPlainFileName(std::string_view name) {
  // A leading dot hides a file from every listing ("." and ".." among them).
  if (name.empty() || name.front() == '.') return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace zev
