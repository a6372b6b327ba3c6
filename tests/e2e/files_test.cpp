// The files of the directory as the operator meets them through the console:
// names the directory refuses, names that differ only in case, accented
// names, and the screen that says a file was saved.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/e2e_test_support.h"

namespace zev::e2e {
namespace {

// A directory of the name is refused before the board is asked for anything,
// not after the whole reading (37 s of a 27C256 at 9600 baud).
TEST(Files, ADirectoryOfTheReadingsNameIsRefusedBeforeTheReading) {
  Session s({"--epr1", "27C256:pattern", "--baud", "9600"});
  Console& c = s.console;
  fs::create_directory(s.dir.Path() / "D.BIN");
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "d"));
  ASSERT_TRUE(Appears(c, 12, 31, " ERREUR TYPE:  75 "));
  EXPECT_EQ(c.Output().find("TRANSFERT"), std::string::npos) << "the reading ran";
  ASSERT_TRUE(BackToMenu(c));
  EXPECT_TRUE(fs::is_directory(s.dir.Path() / "D.BIN"));
  EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"D.BIN", "board.tty"}));
}

// A drop folder (mode 0733): the operator may make files in it, not list it.
// A reading saves there under the name typed.
TEST(Files, AReadingIntoAFolderTheUserMayWriteButNotList) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the console as another user";
  TempDir dir;
  BoardProcess board(dir.Path(), {"--epr1", "27C64:pattern"});
  // The board's terminal is root's; the console runs as nobody.
  ASSERT_EQ(::chmod(board.Terminal().c_str(), 0666), 0);
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_write |
                                  fs::perms::group_exec | fs::perms::others_write |
                                  fs::perms::others_exec);
  Console c(dir.Path(), board.Link(), {}, {.asNobody = true});
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "drop"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 14, 33, "CHEKSUM:&HF000", {14, 0}));
  EXPECT_TRUE(SameBytes(dir.Read("DROP.BIN"), PatternEprom(8192)));
  struct stat info {};
  ASSERT_EQ(::stat((dir.Path() / "DROP.BIN").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  ASSERT_TRUE(BackToMenu(c));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DROP.BIN", "board.tty"}));
}

// A reading stopped by the board leaves nothing behind while its message
// waits for a key, its hidden temporary included.
TEST(Files, AStoppedReadingLeavesNoTemporaryWhileItsPromptWaits) {
  Session s({"--mach-out-of-range", "16"});
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("3");
  ASSERT_TRUE(EnterName(c, "stopped"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(c.Now().Contains(" ** VALEUR MACH INCORRECTE ** ")) << c.Now().Dump();
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"board.tty"});
  ASSERT_TRUE(BackToMenu(c));
}

// A line that flips a bit of a reading: both sums on the prompt rows, and
// the file is the operator's choice. Pattern byte 2000 is odd, so the data
// sums to EFFF against the board's F000.
TEST(Files, ANoisyReadingIsKeptOnlyWhenTheOperatorSaysSo) {
  std::string received = PatternEprom(8192);
  received[2000] = static_cast<char>(received[2000] ^ 1);
  for (const std::string_view answer : {"o", "n"}) {
    SCOPED_TRACE(std::string(answer));
    Session s({"--epr1", "27C64:pattern", "--noisy-reading", "2000"});
    Console& c = s.console;
    s.dir.Write("NOISY.BIN", "older");
    ASSERT_TRUE(MenuShown(c));
    c.Type("1");
    ASSERT_TRUE(EnterName(c, "noisy"));
    ASSERT_TRUE(Appears(c, 22, 25, " CONSERVER LE FICHIER ? (O/N) "));
    EXPECT_TRUE(Shows(c, 22, 25, " CONSERVER LE FICHIER ? (O/N) ", {12, 0}));
    EXPECT_TRUE(
        Shows(c, 21, 12, " CHEKSUM CARTE:&HF000  CHEKSUM DES DONNEES RECUES:&HEFFF ", {14, 4}));
    EXPECT_TRUE(Shows(c, 14, 33, "CHEKSUM:&HF000", {14, 0}));
    c.Type(answer);
    if (answer == "o") {
      ASSERT_TRUE(PromptShown(c));
      EXPECT_EQ(c.Now().Text(21, 1, 80), std::string(80, ' '));
      EXPECT_TRUE(SameBytes(s.dir.Read("NOISY.BIN"), received));
      c.Type(" ");
    } else {
      EXPECT_EQ(s.dir.Read("NOISY.BIN"), "older");
    }
    ASSERT_TRUE(MenuShown(c));
    EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"NOISY.BIN", "board.tty"}));
  }
}

// The name typed is upper-cased; the file of that name in lower case is the
// one replaced, so the picker then lists one file, not two identical rows.
TEST(Files, AReadingReplacesTheFileWhoseNameDiffersOnlyInCase) {
  Session s({"--epr1", "27C64:pattern"});
  Console& c = s.console;
  s.dir.Write("low.bin", "old contents");
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "low"));
  ASSERT_TRUE(BackToMenu(c));
  EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"board.tty", "low.bin"}));
  EXPECT_TRUE(SameBytes(s.dir.Read("low.bin"), PatternEprom(8192)));

  c.Type("4");
  ASSERT_TRUE(PromptShown(c));
  c.Type(" ");
  ASSERT_TRUE(Appears(c, 9, 30, PickerLine("LOW", "BIN")));
  EXPECT_EQ(c.Now().Text(10, 30, 16), std::string(16, ' '));
  c.Press(Key::kEscape);
  ASSERT_TRUE(MenuShown(c));
}

// Accented letters typed are saved under a UTF-8 name and listed with their
// letters, upper-cased as the listing does (a to z only).
TEST(Files, AccentedNamesAreUtf8OnDiskAndReadableInThePicker) {
  Session s({"--epr1", "27C64:pattern"});
  Console& c = s.console;
  s.dir.Write(
      "\xC3\x87"
      "a.bin",
      "already there");
  const fs::path old = s.dir.Path() / ("\xC3\x87"
                                       "a.bin");
  fs::last_write_time(old, fs::last_write_time(old) - std::chrono::hours(1));
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "\xC3\xA9t\xC3\xA9"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 10, 24, " SAUVEGARDE DU FICHIER \xC3\xA9T\xC3\xA9.BIN ", {13, 1}));
  ASSERT_TRUE(BackToMenu(c));
  EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"board.tty",
                                                     "\xC3\x87"
                                                     "a.bin",
                                                     "\xC3\xA9T\xC3\xA9.BIN"}));
  EXPECT_TRUE(SameBytes(s.dir.Read("\xC3\xA9T\xC3\xA9.BIN"), PatternEprom(8192)));

  c.Type("4");
  ASSERT_TRUE(PromptShown(c));
  c.Type(" ");
  // The new file is the newest.
  ASSERT_TRUE(Appears(c, 9, 30, PickerLine("\xC3\xA9T\xC3\xA9", "BIN")));
  EXPECT_EQ(c.Now().Text(10, 30, 16), PickerLine("\xC3\x87"
                                                 "A",
                                                 "BIN"));
  c.Press(Key::kEscape);
  ASSERT_TRUE(MenuShown(c));
}

}  // namespace
}  // namespace zev::e2e
