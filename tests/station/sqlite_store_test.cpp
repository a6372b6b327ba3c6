// The SQLite file of the records: where it goes, its folders, and names
// that SQLite would otherwise take for a database that vanishes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "station/record_store.h"
#include "tests/support/scratch_dir.h"

namespace zev::station {
namespace {

namespace fs = std::filesystem;

TEST(SqliteStore, MakesTheMissingFoldersForItsOwnerAlone) {
  test::ScratchDir dir;
  fs::create_directory(dir.Path() / "kept");
  // Set explicitly, since the mode create_directory gives depends on the umask.
  fs::permissions(dir.Path() / "kept", fs::perms(0755));
  const fs::path file = dir.Path() / "kept/new/deeper/records.sqlite";
  OpenRecordStore(file.string());
  EXPECT_TRUE(fs::is_regular_file(file));
  // The mask drops the file type and keeps the permission, set-id and sticky bits. The struct
  // starts zeroed, so a path that cannot be read yields 0 and fails the comparison.
  const auto mode = [](const fs::path& path) {
    struct stat facts {};
    ::stat(path.c_str(), &facts);
    return facts.st_mode & 07777;
  };
  EXPECT_EQ(mode(dir.Path() / "kept/new"), 0700U);
  EXPECT_EQ(mode(dir.Path() / "kept/new/deeper"), 0700U);
  // A folder that was already there keeps its mode; only the two made on the way to the file are
  // closed to others.
  EXPECT_EQ(mode(dir.Path() / "kept"), 0755U);
}

TEST(SqliteStore, AFolderThatCannotBeMadeIsAFailureNamingIt) {
  test::ScratchDir dir;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // store is asked to use it as a folder.
  std::ofstream(dir.Path() / "plain") << "a file";
  try {
    OpenRecordStore((dir.Path() / "plain/records.sqlite").string());
    ADD_FAILURE() << "opened";
  } catch (const StoreFailure& failure) {
    // The message must name the folder that could not be made, followed by a colon, and not merely
    // the database path, where "plain" is followed by a slash.
    EXPECT_NE(std::string(failure.what()).find((dir.Path() / "plain").string() + ": "),
              std::string::npos)
        << failure.what();
  }
}

TEST(SqliteStore, ReadingAMissingFileCreatesNothing) {
  test::ScratchDir dir;
  const fs::path file = dir.Path() / "none/records.sqlite";
  try {
    OpenRecordStore(file.string(), StoreAccess::kRead);
    ADD_FAILURE() << "opened";
  } catch (const StoreFailure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              file.string() + ": no such file: no records were written there");
  }
  // Looking for the folder covers the file as well: a read must not even make the parent.
  EXPECT_FALSE(fs::exists(dir.Path() / "none"));
}

TEST(SqliteStore, EveryNameIsAFile) {
  test::ScratchDir dir;
  const fs::path before = fs::current_path();
  // The name under test is relative, so the working folder has to be the scratch one for the file
  // to land there.
  fs::current_path(dir.Path());
  {
    // SQLite itself takes this name for a database in memory. The inner scope destroys the store
    // before the file is looked for.
    auto store = OpenRecordStore(":memory:");
    store->BeginRun({.job = "j", .started = "2026-12-26T08:00:00Z"});
  }
  const bool kept = fs::exists(dir.Path() / ":memory:");
  // Put back before the checks and before dir is destroyed, so that the process does not stay in a
  // folder being removed.
  fs::current_path(before);
  EXPECT_TRUE(kept);
  EXPECT_THROW(OpenRecordStore(""), StoreFailure);
}

// Sets a variable for the test's time, or unsets it.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string, because the pointer from getenv may not survive the
    // setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Environment() {
    // No old value means the variable was unset, and it is unset again rather than left blank.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultRecordStore, FollowsTheDataHomeElseTheHomeFolder) {
  struct Case {
    const char* dataHome;
    const char* home;
    const char* expected;  // none: a failure
  };
  // A relative data home is passed over in favour of the home folder, and an absolute one is
  // enough without any home.
  const Case kCases[] = {
      {"/data", "/home/op", "/data/zevprog/records.sqlite"},
      {nullptr, "/home/op", "/home/op/.local/share/zevprog/records.sqlite"},
      {"", "/home/op", "/home/op/.local/share/zevprog/records.sqlite"},
      {"relative/data", "/home/op", "/home/op/.local/share/zevprog/records.sqlite"},
      {"/data", nullptr, "/data/zevprog/records.sqlite"},
      {nullptr, nullptr, nullptr},
      {nullptr, "", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.dataHome ? c.dataHome : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    // Both variables are set or unset in each round, so nothing from the tester's own environment
    // decides a case. They are restored at the end of the round, before the next case starts.
    const Environment data("XDG_DATA_HOME", c.dataHome);
    const Environment home("HOME", c.home);
    if (c.expected) {
      EXPECT_EQ(DefaultRecordStore(), c.expected);
    } else {
      EXPECT_THROW(DefaultRecordStore(), StoreFailure);
    }
  }
}

}  // namespace
}  // namespace zev::station
