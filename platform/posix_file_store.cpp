#include "platform/posix_file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/ascii_case.h"
#include "platform/unique_fd.h"

namespace zev {

ErrorNumber FileErrorNumber(int error) {
  switch (error) {
    case ENOENT:
      return ErrorNumber::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
      return ErrorNumber::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorNumber::kPermissionDenied;
    case ENAMETOOLONG:
      return ErrorNumber::kBadFileName;
    case ENOTDIR:
      return ErrorNumber::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return ErrorNumber::kTooManyFiles;
    case EIO:
      return ErrorNumber::kDeviceIoError;
    default:
      return ErrorNumber::kPathFileAccessError;
  }
}

namespace {

[[noreturn]] void RaiseFileError(int error, const std::string& name) {
  throw RuntimeFailure(FileErrorNumber(error), name, SystemReason(error));
}

void RequirePlainName(const std::string& name) {
  if (!IsPlainFileName(name)) throw RuntimeFailure(ErrorNumber::kBadFileName, name);
}

// How a directory the user may not list is read: as a failure, or, where
// only a name in another case is looked for, as one without entries. A drop
// folder (mode 0733) may be written but not listed; there a name is the one
// file it names as given.
enum class Unlistable { kFails, kIsEmpty };

// Walks a directory's entries; closes it on every way out.
class DirectoryReader {
 public:
  explicit DirectoryReader(const std::string& path, Unlistable unlistable = Unlistable::kFails)
      : dir_(opendir(path.c_str())) {
    if (dir_ == nullptr && !(errno == EACCES && unlistable == Unlistable::kIsEmpty)) {
      RaiseFileError(errno, path);
    }
  }
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;
  ~DirectoryReader() {
    if (dir_ != nullptr) closedir(dir_);
  }

  // Calls visit(name) for each entry but "." and "..", of any kind.
  template <typename Visit>
  void ForEachName(Visit visit) {
    if (dir_ == nullptr) return;
    while (const dirent* entry = readdir(dir_)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") visit(std::string(name));
    }
  }

  // Calls visit(name, stat) for each regular file.
  template <typename Visit>
  void ForEachRegularFile(Visit visit) {
    ForEachName([&](const std::string& name) {
      struct stat info {};
      if (fstatat(dirfd(dir_), name.c_str(), &info, 0) != 0) return;
      if (S_ISREG(info.st_mode)) visit(name, info);
    });
  }

 private:
  DIR* dir_;
};

// Writing opens the file for writing, so an existing target must be a file
// the user may write: the rename would replace anything, a protected file
// included. A link is followed, as opening it would; one that leads nowhere
// is replaced like a missing file.
void RequireReplaceable(const std::string& target, const std::string& name) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    RaiseFileError(errno, name);
  }
  if (!S_ISREG(info.st_mode)) RaiseFileError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, name);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) RaiseFileError(errno, name);
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}

  std::string Read(std::size_t n) override {
    std::string data(n, '\0');
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::read(fd_.Get(), data.data() + got, n - got);
      if (r == 0) break;
      if (r < 0) {
        if (errno == EINTR) continue;
        RaiseFileError(errno, name_);
      }
      got += static_cast<std::size_t>(r);
    }
    data.resize(got);
    return data;
  }

 private:
  UniqueFd fd_;
  std::string name_;
};

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(UniqueFd fd, std::string temporary, std::string target, std::string name)
      : fd_(std::move(fd)),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        name_(std::move(name)) {}
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  ~PosixOutputFile() override {
    if (committed_) return;
    fd_.Reset();
    ::unlink(temporary_.c_str());
  }

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t w = ::write(fd_.Get(), bytes.data(), bytes.size());
      if (w < 0) {
        if (errno == EINTR) continue;
        RaiseFileError(errno, name_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(w));
    }
  }

  void Commit() override {
    if (committed_) return;
    if (const int error = fd_.Close(); error != 0) RaiseFileError(error, name_);
    // The target may have been protected or replaced while the data came.
    RequireReplaceable(target_, name_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) RaiseFileError(errno, name_);
    committed_ = true;
  }

 private:
  UniqueFd fd_;
  std::string temporary_;
  std::string target_;
  std::string name_;
  bool committed_ = false;
};

// The permissions of the finished file: the read, write and execute bits of
// the file it replaces, looked at without following a link, or those open()
// gives a new file, 0666 less the umask. Set-uid, set-gid and sticky bits
// are never carried over to contents the program wrote.
mode_t ModeFor(const std::string& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

PosixFileStore::PosixFileStore(std::string directory) : directory_(std::move(directory)) {}

std::string PosixFileStore::PathOf(const std::string& name) const {
  return directory_ + "/" + name;
}

std::string PosixFileStore::FindIgnoringCase(const std::string& name) {
  // Several names can differ only in case; take the first in byte order so
  // that the choice does not depend on the order of the directory.
  std::string found;
  DirectoryReader(directory_, Unlistable::kIsEmpty)
      .ForEachRegularFile([&](const std::string& entry, const struct stat&) {
        if (SameIgnoringCase(entry, name) && (found.empty() || entry < found)) found = entry;
      });
  return found;
}

std::string PosixFileStore::WriteTarget(const std::string& name) {
  struct stat info {};
  if (::lstat(PathOf(name).c_str(), &info) == 0) return name;
  // Anything of the name counts, so that a directory in another case is
  // refused rather than joined by a file of the same name.
  std::string only;
  int matches = 0;
  DirectoryReader(directory_, Unlistable::kIsEmpty).ForEachName([&](const std::string& entry) {
    if (!SameIgnoringCase(entry, name)) return;
    only = entry;
    ++matches;
  });
  return matches == 1 ? only : name;
}

std::unique_ptr<InputFile> PosixFileStore::OpenRead(const std::string& name) {
  RequirePlainName(name);
  // Non-blocking, so that a FIFO of that name cannot hang the open.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  UniqueFd fd(::open(PathOf(name).c_str(), flags));
  if (!fd.Valid() && errno == ENOENT) {
    const std::string other = FindIgnoringCase(name);
    if (other.empty()) RaiseFileError(ENOENT, name);
    fd.Reset(::open(PathOf(other).c_str(), flags));
  }
  if (!fd.Valid()) RaiseFileError(errno, name);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) RaiseFileError(errno, name);
  if (!S_ISREG(info.st_mode)) RaiseFileError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, name);
  ::fcntl(fd.Get(), F_SETFL, O_RDONLY);
  return std::make_unique<PosixInputFile>(std::move(fd), name);
}

std::unique_ptr<OutputFile> PosixFileStore::Create(const std::string& name) {
  RequirePlainName(name);
  const std::string target = PathOf(WriteTarget(name));
  RequireReplaceable(target, name);
  // Hidden from the listing, and short whatever the target's length, so that
  // any name the directory takes can be written.
  std::string temporary = PathOf(".zevprog-XXXXXX");
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) RaiseFileError(errno, name);
  // mkstemp makes the file private; the finished file gets ordinary permissions.
  ::fchmod(fd.Get(), ModeFor(target));
  return std::make_unique<PosixOutputFile>(std::move(fd), std::move(temporary), target, name);
}

std::optional<FileIdentity> PosixFileStore::IdentityOf(const std::string& name) {
  if (!IsPlainFileName(name)) return std::nullopt;
  try {
    return IdentityOfPath(PathOf(WriteTarget(name)));
  } catch (const RuntimeFailure&) {
    return std::nullopt;  // no directory to look in: no file either
  }
}

std::vector<DirectoryEntry> PosixFileStore::List() {
  std::vector<DirectoryEntry> entries;
  DirectoryReader(directory_)
      .ForEachRegularFile([&](const std::string& name, const struct stat& info) {
        // Hidden files, among them the temporaries of writes in progress, stay hidden.
        if (name.front() == '.') return;
        entries.push_back({name, static_cast<std::uint64_t>(info.st_size),
                           static_cast<std::int64_t>(info.st_mtime)});
      });
  return entries;
}

}  // namespace zev
