// The files of one run that must be different files: the JEDEC file and the
// .MAC converted from it, the log and the image read or written. Names are
// compared by the files they lead to (device and inode), so that a link,
// another path or another case of the same file is caught too.
#pragma once

#include <optional>
#include <string>

#include "platform/file_identity.h"
#include "zevctl/outcome.h"
#include "zevctl/request.h"

namespace zev::ctl {

// The image file's identity as the file store finds the name; nullopt for a
// stream or a file that does not exist.
std::optional<FileIdentity> IdentityOfImage(const std::string& file);

struct SameFiles {
  Refusal refusal;  // a usage error
  bool logIsImage = false;
};

// `output`: the file read or convert writes, empty for the other commands.
// Asked before the log is opened, so that a refused log is not created. A
// log that does not exist yet is the output when their names are one.
std::optional<SameFiles> FindSameFiles(const Request& request, const std::string& output);

}  // namespace zev::ctl
