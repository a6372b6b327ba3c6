// Folders for files that are their owner's business alone, such as a
// station's records: the missing ones of a path made with mode 0700.
#pragma once

#include <optional>
#include <string>

namespace zev {

// Makes every missing folder of `path` (the folder itself included), each
// readable by its owner only; those already there are left as they are.
// Returns the system's reason, naming the folder, when one cannot be made.
std::optional<std::string> MakeOwnFolders(const std::string& path);

}  // namespace zev
