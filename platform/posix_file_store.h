// The files of one directory (the current one by default) on a POSIX file
// system, with system failures raised as the program's run-time error numbers.
#pragma once

#include <optional>
#include <string>

#include "platform/error_number.h"
#include "platform/file_identity.h"
#include "platform/file_store.h"

namespace zev {

class PosixFileStore : public FileStore {
 public:
  explicit PosixFileStore(std::string directory = ".");

  std::unique_ptr<InputFile> OpenRead(const std::string& name) override;
  std::unique_ptr<OutputFile> Create(const std::string& name) override;
  std::vector<DirectoryEntry> List() override;
  // The file a write of `name` would replace (and a read of it opens, but
  // among several names that differ only in case), if there is one.
  std::optional<FileIdentity> IdentityOf(const std::string& name);

 private:
  std::string PathOf(const std::string& name) const;
  // The directory's regular file whose name matches without regard to case.
  std::string FindIgnoringCase(const std::string& name);
  // The name a write of `name` replaces: the name itself when it exists, the
  // one entry that matches it without regard to case, or, among several that
  // match, the name as given.
  std::string WriteTarget(const std::string& name);

  std::string directory_;
};

// The run-time error number for a failed file system call's errno.
ErrorNumber FileErrorNumber(int error);

}  // namespace zev
