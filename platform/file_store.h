// Files of the current directory. Failures are raised as the program's
// run-time error numbers. A written file goes to a temporary name beside its
// target and replaces the target only when committed, so an abandoned write
// never destroys or truncates an existing file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Up to n bytes; fewer only at the end of the file, none after it.
  virtual std::string Read(std::size_t n) = 0;
};

// Bytes already in memory, read as a file from the disk is.
class BytesInputFile : public InputFile {
 public:
  explicit BytesInputFile(std::string_view bytes) : bytes_(bytes) {}
  std::string Read(std::size_t n) override {
    const std::string_view taken = bytes_.substr(0, n);
    bytes_.remove_prefix(taken.size());
    return std::string(taken);
  }

 private:
  std::string_view bytes_;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Makes the written data the file's contents. Without it, the destructor
  // throws the data away and leaves the directory as it was.
  virtual void Commit() = 0;
};

struct DirectoryEntry {
  std::string name;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since the epoch, local-time display is the caller's
};

class FileStore {
 public:
  virtual ~FileStore() = default;
  // Opens for reading; a name that does not exist as given is looked up
  // without regard to case where the directory may be listed. Raises 53
  // when there is no such file.
  virtual std::unique_ptr<InputFile> OpenRead(const std::string& name) = 0;
  // Writes the file of that name: an existing one whose name differs only in
  // case is replaced under its own name, so a name is one file whatever its
  // case (in a directory the user may not list, the name as given). Raises
  // 70 for a file the user may not write and 75 for anything that is no
  // plain file, before anything is written.
  virtual std::unique_ptr<OutputFile> Create(const std::string& name) = 0;
  // Regular files of the directory, in no particular order.
  virtual std::vector<DirectoryEntry> List() = 0;
};

// Names are single path components of files the listing shows: a name with a
// slash or a NUL, an empty one, or one that begins with a dot ("." and ".."
// too) is refused with error 64, so typed text can never reach outside the
// current directory nor make a file the picker hides.
bool IsPlainFileName(std::string_view name);

}  // namespace zev
