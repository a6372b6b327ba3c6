/*
 * Exercises a file store on a scratch directory: resolving names, reading, listing, and writing
 * files that take their final name only at Commit. A writer from Create keeps its bytes in a
 * temporary beside the target; Commit puts them in place, and dropping the writer uncommitted must
 * leave no trace, which is why many tests compare the complete set of names afterwards. Failures
 * are compared by error number. Since root passes permission checks, the permission tests run the
 * store's calls through ExitStatusAsNonRoot and get the error number back as an exit status, then
 * inspect the directory themselves.
 */
#include "platform/posix_file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "tests/platform/as_non_root.h"

namespace zev {
namespace {

namespace fs = std::filesystem;

// The error number an action raises, 0 when it raises none.
int ErrorNumberOf(const std::function<void()>& action) {
  // Only RuntimeFailure becomes a number; another exception passes through to the caller. The
  // result is a plain int so that it can also travel as an exit status.
  try {
    action();
  } catch (const RuntimeFailure& failure) {
    return static_cast<int>(failure.Number());
  }
  return 0;
}

// Each test gets its own directory. The helpers reach it through the standard library and not
// through the store, so the store's work is checked by independent means.
class PosixFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and a random number keep test processes that run at the same time out of each
    // other's directories.
    dir = fs::temp_directory_path() / ("zev-store-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(std::random_device{}()));
    fs::create_directory(dir);
  }
  void TearDown() override {
    // Some tests take read or write permission away from the directory. Without the owner's bits
    // back, a plain user could neither list it nor unlink its entries, and remove_all would fail.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }

  void Put(const std::string& name, const std::string& data) {
    std::ofstream(dir / name, std::ios::binary) << data;
  }
  std::string Contents(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::set<std::string> Names() {
    std::set<std::string> names;
    // The iterator also returns names that begin with a dot, so a temporary left behind shows up
    // here even if it is hidden.
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
  }
  fs::path dir;
};

TEST_F(PosixFileStoreTest, CommitReplacesTheFileWhole) {
  Put("A.BIN", "old contents, longer than the new");
  PosixFileStore files(dir.string());
  auto out = files.Create("A.BIN");
  // The length is given because the literal starts with a NUL, where a conversion from a C string
  // would stop. These are bytes that a text mode might translate or end at; the 5 here and the 4
  // of "tail" make the 9 compared below.
  out->Write(std::string("\x00\x1a\r\n\xff", 5));
  out->Write("tail");
  EXPECT_EQ(Contents("A.BIN"), "old contents, longer than the new") << "replaced before Commit";
  out->Commit();
  EXPECT_EQ(Contents("A.BIN"), std::string("\x00\x1a\r\n\xff"
                                           "tail",
                                           9));
  // Destroying a writer after Commit must neither undo the replacement nor leave its temporary.
  out.reset();
  EXPECT_EQ(Names(), (std::set<std::string>{"A.BIN"}));
}

TEST_F(PosixFileStoreTest, AnAbandonedWriteLeavesTheDirectoryAsItWas) {
  Put("A.BIN", "keep me");
  PosixFileStore files(dir.string());
  {
    // Both writers are destroyed at the closing brace without a Commit, one over an existing file
    // and one for a new name. NEW.BIN must not appear, not even empty.
    auto out = files.Create("A.BIN");
    out->Write("partial");
    auto fresh = files.Create("NEW.BIN");
    fresh->Write("partial");
  }
  EXPECT_EQ(Contents("A.BIN"), "keep me");
  EXPECT_EQ(Names(), (std::set<std::string>{"A.BIN"}));
}

TEST_F(PosixFileStoreTest, NamesResolveWithoutRegardToCaseWhenNotFoundAsGiven) {
  // The temporary directory must be on a file system that respects case, or x.mac and X.MAC would
  // be one file.
  Put("Data.Bin", "mixed");
  Put("x.mac", "lower");
  Put("X.MAC", "upper");
  PosixFileStore files(dir.string());
  // No entry has either of these spellings, so both find Data.Bin. An exact match comes first:
  // X.MAC and x.mac each open their own file.
  EXPECT_EQ(files.OpenRead("DATA.BIN")->Read(100), "mixed");
  EXPECT_EQ(files.OpenRead("data.bin")->Read(100), "mixed");
  EXPECT_EQ(files.OpenRead("X.MAC")->Read(100), "upper");
  EXPECT_EQ(files.OpenRead("x.mac")->Read(100), "lower");
}

TEST_F(PosixFileStoreTest, NamesUpToTheFileSystemsLimitCanBeWritten) {
  // 255 bytes is the longest name of a directory entry; the write's
  // temporary name beside it must not need more.
  for (const std::size_t length : {244u, 250u, 255u}) {
    SCOPED_TRACE(length);
    // The length includes the four characters of .MAC. A temporary name made by adding twelve
    // characters to the target's would already fail at 244, as 244 + 12 = 256; at 255 even one
    // more is too many.
    const std::string name = std::string(length - 4, 'N') + ".MAC";
    PosixFileStore files(dir.string());
    auto out = files.Create(name);
    out->Write("image");
    out->Commit();
    EXPECT_EQ(Contents(name), "image");
    EXPECT_EQ(Names(), (std::set<std::string>{name}));
    fs::remove(dir / name);
  }
}

TEST_F(PosixFileStoreTest, AWriteReplacesTheOneFileOfItsNameWhateverItsCase) {
  // The console's file system ignores case: one file per name.
  struct Case {
    const char* what;
    std::set<std::string> present;
    std::string replaced;  // the file that gets the new contents
  };
  // A single match in another case is replaced and keeps its spelling. When several match and none
  // is exact, none of them is chosen: LOW.BIN is added beside them and they keep their old
  // contents.
  const Case kCases[] = {
      {"one in lower case", {"low.bin", "other.bin"}, "low.bin"},
      {"one in mixed case", {"Low.Bin"}, "Low.Bin"},
      {"the exact name among several", {"low.bin", "LOW.BIN", "Low.bin"}, "LOW.BIN"},
      {"several, none exact", {"low.bin", "Low.bin"}, "LOW.BIN"},
      {"none", {"other.bin"}, "LOW.BIN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : c.present) Put(name, "old");
    PosixFileStore files(dir.string());
    auto out = files.Create("LOW.BIN");
    out->Write("new");
    out->Commit();
    std::set<std::string> expected = c.present;
    // This changes nothing when the replaced file was already present. For "several, none exact"
    // it turns two expected names into three.
    expected.insert(c.replaced);
    EXPECT_EQ(Names(), expected);
    for (const std::string& name : expected) {
      EXPECT_EQ(Contents(name), name == c.replaced ? "new" : "old") << name;
      // The next case compares the whole directory too, so it must start empty.
      fs::remove(dir / name);
    }
  }
}

TEST_F(PosixFileStoreTest, ReadGivesFewerBytesOnlyAtTheEnd) {
  Put("F", "12345");
  // The store is a temporary object, gone at the end of this statement; the reader must work
  // without it.
  auto in = PosixFileStore(dir.string()).OpenRead("F");
  EXPECT_EQ(in->Read(2), "12");
  // Ten bytes are asked for and three are left, so the read comes back short. At the end a further
  // read gives an empty string and raises nothing.
  EXPECT_EQ(in->Read(10), "345");
  EXPECT_EQ(in->Read(10), "");
}

TEST_F(PosixFileStoreTest, FailuresCarryTheProgramsErrorNumbers) {
  fs::create_directory(dir / "SUB");
  Put("PLAIN", "x");
  PosixFileStore files(dir.string());
  // Construction on a path that is no directory must not throw, since it happens outside the try
  // below. The failure is expected from the first Create.
  PosixFileStore insideAFile((dir / "PLAIN").string());
  struct Case {
    const char* what;
    std::function<void()> action;
    ErrorNumber expected;
  };
  // Names are judged by their form: SUB/b is a bad name although SUB exists. The NUL case passes
  // its length, as the literal would otherwise end after the A and name an ordinary file.
  const Case kCases[] = {
      {"missing file", [&] { files.OpenRead("MISSING.BIN"); }, ErrorNumber::kFileNotFound},
      {"read ../x", [&] { files.OpenRead("../x"); }, ErrorNumber::kBadFileName},
      {"create ../x", [&] { files.Create("../x"); }, ErrorNumber::kBadFileName},
      {"create a/b", [&] { files.Create("SUB/b"); }, ErrorNumber::kBadFileName},
      {"read empty", [&] { files.OpenRead(""); }, ErrorNumber::kBadFileName},
      {"read .", [&] { files.OpenRead("."); }, ErrorNumber::kBadFileName},
      {"create ..", [&] { files.Create(".."); }, ErrorNumber::kBadFileName},
      // A name that begins with a dot is hidden: the picker would never list it.
      {"create .X.BIN", [&] { files.Create(".X.BIN"); }, ErrorNumber::kBadFileName},
      {"create ...BIN", [&] { files.Create("...BIN"); }, ErrorNumber::kBadFileName},
      {"read .X.BIN", [&] { files.OpenRead(".X.BIN"); }, ErrorNumber::kBadFileName},
      {"NUL in name", [&] { files.Create(std::string("A\0B", 3)); }, ErrorNumber::kBadFileName},
      {"name too long", [&] { files.Create(std::string(300, 'N')); }, ErrorNumber::kBadFileName},
      {"read a directory", [&] { files.OpenRead("SUB"); }, ErrorNumber::kPathFileAccessError},
      {"commit over a directory",
       [&] {
         // This case passes whether Create or Commit raises the error.
         // ATargetThatIsNoPlainFileIsRefusedAtCreate is the test that ties it to Create.
         auto out = files.Create("SUB");
         out->Commit();
       },
       ErrorNumber::kPathFileAccessError},
      {"directory is a file", [&] { insideAFile.Create("A"); }, ErrorNumber::kPathNotFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    try {
      c.action();
      // This records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no failure raised";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.Number(), c.expected) << failure.what();
    }
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"PLAIN", "SUB"})) << "a temporary file was left";
}

TEST_F(PosixFileStoreTest, AFileTheUserMayNotWriteIsNeverReplaced) {
  // The directory lets the user make files; only the file itself is
  // protected: before the write, so that Create alone refuses it, or while
  // the write runs, so that the commit must look again.
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto protect = [&] { fs::permissions(dir / "A.BIN", readOnly); };
  struct Case {
    const char* what;
    bool protectFirst;
    std::function<void(PosixFileStore&)> write;
  };
  const Case kCases[] = {
      {"protected before", true, [](PosixFileStore& files) { files.Create("A.BIN"); }},
      {"protected while writing", false,
       [&](PosixFileStore& files) {
         auto out = files.Create("A.BIN");
         out->Write("new contents");
         protect();
         out->Commit();
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Put("A.BIN", "keep me");
    // Anyone may now add and replace entries, so only the file's own mode can be the reason for a
    // refusal. A rename needs write permission on the directory and not on the file it replaces,
    // so the system alone would not protect A.BIN.
    fs::permissions(dir, fs::perms::all);
    if (c.protectFirst) protect();
    if (::geteuid() == 0) {
      // The user the action runs as must own the file: only the owner or root may change its mode,
      // and the second case calls protect() as that user.
      ASSERT_EQ(::chown((dir / "A.BIN").c_str(), test::kNobody, test::kNobody), 0);
    }
    PosixFileStore files(dir.string());
    const std::optional<int> raised =
        test::ExitStatusAsNonRoot([&] { return ErrorNumberOf([&] { c.write(files); }); });
    // Without a change of user there is nothing to test, because root may write the file whatever
    // its mode says.
    if (!raised) GTEST_SKIP() << "no user but root to run as: setuid(65534) failed";
    EXPECT_EQ(*raised, static_cast<int>(ErrorNumber::kPermissionDenied));
    EXPECT_EQ(Contents("A.BIN"), "keep me");
    EXPECT_EQ(Names(), (std::set<std::string>{"A.BIN"})) << "a temporary file was left";
    fs::remove(dir / "A.BIN");
  }
}

TEST_F(PosixFileStoreTest, AReplacedFileKeepsOnlyItsOwnPermissionBits) {
  // The store's directory is a folder of the test's directory, so that the
  // link can lead outside it.
  const fs::path store = dir / "STORE";
  fs::create_directory(store);
  const fs::path outside = dir / "setuid-tool";
  std::ofstream(outside) << "tool";
  // Setuid plus 0755. If the store wrote through the link, this file's contents or mode would
  // change, and the checks after the loop would show it.
  ASSERT_EQ(::chmod(outside.c_str(), 04755), 0);
  fs::create_symlink(outside, store / "OUT.MAC");
  // A fixed mask makes the mode of new files the same for whoever runs the test. It applies to the
  // whole process, so the old one is put back after the loop.
  const mode_t savedMask = ::umask(027);
  struct Case {
    const char* name;
    mode_t before;  // 0: no such file (or the link above)
    mode_t after;
  };
  // A replaced file keeps the lower nine bits: 04755 & 0777 = 0755. STICKY.BIN also shows that the
  // umask is not applied to a replacement, since 0666 less 027 would be 0640.
  const Case kCases[] = {
      {"PLAIN.BIN", 0640, 0640},   {"SETUID.BIN", 04755, 0755}, {"SETGID.BIN", 02770, 0770},
      {"STICKY.BIN", 01666, 0666}, {"NEW.BIN", 0, 0640},  // 0666 less the umask 027
      {"OUT.MAC", 0, 0640},  // the link is replaced by a file of its own
  };
  PosixFileStore files(store.string());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.before != 0) {
      std::ofstream(store / c.name) << "old";
      // The stream creates the file under the umask, so the exact mode, special bits included, has
      // to be set by chmod, which ignores the mask.
      ASSERT_EQ(::chmod((store / c.name).c_str(), c.before), 0);
    }
    auto out = files.Create(c.name);
    out->Write("new");
    out->Commit();
    struct stat info {};
    // lstat looks at the entry itself. With stat, an OUT.MAC that was still a link would pass as
    // the regular file it leads to.
    ASSERT_EQ(::lstat((store / c.name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << (info.st_mode & 07777);
  }
  ::umask(savedMask);
  struct stat tool {};
  ASSERT_EQ(::stat(outside.c_str(), &tool), 0);
  EXPECT_EQ(tool.st_mode & 07777, 04755u);
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "tool");
}

TEST_F(PosixFileStoreTest, ATargetThatIsNoPlainFileIsRefusedAtCreate) {
  fs::create_directory(dir / "SUB");
  fs::create_directory(dir / "D.BIN");
  // Opening a FIFO for writing normally blocks until a reader comes, so a Create that opened it to
  // find out its type could hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "F.BIN").c_str(), 0644), 0);
  // A link to a directory is refused, unlike the link to a regular file in the test above, which
  // is replaced.
  fs::create_directory_symlink("SUB", dir / "L.BIN");
  fs::create_directory(dir / "lower.bin");
  const std::set<std::string> before = Names();
  PosixFileStore files(dir.string());
  // LOWER.BIN is the directory lower.bin: names are one whatever their case.
  for (const char* name : {"D.BIN", "F.BIN", "L.BIN", "LOWER.BIN"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorNumberOf([&] { files.Create(name); }),
              static_cast<int>(ErrorNumber::kPathFileAccessError));
  }
  EXPECT_EQ(Names(), before);
  // Equal names do not prove that the entries are the same, so their types are checked too.
  // symlink_status does not follow the link.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "F.BIN")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "L.BIN")));
}

TEST_F(PosixFileStoreTest, AReadOnlyDirectoryRefusesWritesWithPermissionDenied) {
  // The file is the user's and writable: only the directory refuses.
  Put("A.BIN", "keep");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "A.BIN").c_str(), test::kNobody, test::kNobody), 0);
  }
  // This replaces the whole mode with read and enter for everyone: names can be listed and looked
  // up, but no entry can be added, renamed or removed.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  PosixFileStore files(dir.string());
  // Replacing A.BIN needs a new entry in the directory just as NEW.BIN does, so both are refused,
  // and already at Create, before anything is written.
  for (const char* name : {"A.BIN", "NEW.BIN"}) {
    SCOPED_TRACE(name);
    const std::optional<int> raised =
        test::ExitStatusAsNonRoot([&] { return ErrorNumberOf([&] { files.Create(name); }); });
    if (!raised) GTEST_SKIP() << "no user but root to run as: setuid(65534) failed";
    EXPECT_EQ(*raised, static_cast<int>(ErrorNumber::kPermissionDenied));
  }
  EXPECT_EQ(Contents("A.BIN"), "keep");
  EXPECT_EQ(Names(), (std::set<std::string>{"A.BIN"}));
}

// A drop folder: the user may make files in it and enter it, not list it.
// A name is then the file it names as given, new or old; only another case
// cannot be looked for.
TEST_F(PosixFileStoreTest, AFolderTheUserMayWriteButNotListTakesNamesAsGiven) {
  Put("OLD.BIN", "old");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "OLD.BIN").c_str(), test::kNobody, test::kNobody), 0);
  }
  // Root owns the folder and the user is another; run by a plain user, the
  // folder is theirs and loses its read bit for them too.
  const fs::perms writeAndEnter = fs::perms::owner_write | fs::perms::owner_exec |
                                  fs::perms::group_write | fs::perms::group_exec |
                                  fs::perms::others_write | fs::perms::others_exec;
  // The mode is 0733 under root and 0333 otherwise. Enter without read lets a known name be
  // opened, but the search for another spelling needs a listing, which is denied.
  fs::permissions(dir, ::geteuid() == 0 ? writeAndEnter | fs::perms::owner_read : writeAndEnter);
  PosixFileStore files(dir.string());
  struct Case {
    const char* what;
    std::function<void()> action;
    int raised;
  };
  // The order matters: the read case expects the contents that the case before it wrote.
  const Case kCases[] = {
      {"a new file",
       [&] {
         auto out = files.Create("NEW.BIN");
         out->Write("new");
         out->Commit();
       },
       0},
      {"an old file replaced",
       [&] {
         auto out = files.Create("OLD.BIN");
         out->Write("replaced");
         out->Commit();
       },
       0},
      {"an old file read", [&] { EXPECT_EQ(files.OpenRead("OLD.BIN")->Read(20), "replaced"); }, 0},
      {"a name in another case", [&] { files.OpenRead("old.bin"); },
       static_cast<int>(ErrorNumber::kFileNotFound)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::optional<int> raised = test::ExitStatusAsNonRoot([&] {
      const int number = ErrorNumberOf(c.action);
      // The read case has an EXPECT inside its action. Its failure is recorded where the action
      // runs, so 254 is returned in place of the error number and the comparison below reports it.
      return ::testing::Test::HasFailure() ? 254 : number;
    });
    if (!raised) GTEST_SKIP() << "no user but root to run as: setuid(65534) failed";
    EXPECT_EQ(*raised, c.raised);
  }
  // Names() has to list the directory, which a plain user cannot do until the read bit is back.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(Contents("NEW.BIN"), "new");
  EXPECT_EQ(Contents("OLD.BIN"), "replaced");
  EXPECT_EQ(Names(), (std::set<std::string>{"NEW.BIN", "OLD.BIN"})) << "a temporary was left";
}

TEST_F(PosixFileStoreTest, ListShowsRegularFilesWithTheirSizes) {
  Put("ONE.BIN", std::string(8192, '\xff'));
  Put("two.mac", "12345678");
  // from_sys converts from Unix time, as the file clock may count from another epoch. The same
  // 1000000000 seconds must come back in the entry's modified field.
  fs::last_write_time(dir / "two.mac", std::chrono::file_clock::from_sys(std::chrono::sys_seconds{
                                           std::chrono::seconds{1000000000}}));
  fs::create_directory(dir / "SUB");
  PosixFileStore files(dir.string());
  auto pending = files.Create("THREE.BIN");  // its temporary is not a file of the directory yet
  pending->Write("abc");
  auto entries = files.List();
  // Sorting makes the checks independent of the order List returns. Upper case sorts before lower
  // case, so ONE.BIN comes first.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "ONE.BIN");
  EXPECT_EQ(entries[0].size, 8192u);
  EXPECT_EQ(entries[1].name, "two.mac");
  EXPECT_EQ(entries[1].size, 8u);
  EXPECT_EQ(entries[1].modified, 1000000000);
}

}  // namespace
}  // namespace zev
