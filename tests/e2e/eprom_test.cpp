// The EPROM operations on both boards: reading EPR1 and EPR2 into files,
// programming EPR2 from a file, the blank checks, and their failures.
#include "tests/e2e/e2e_test_support.h"

namespace zev::e2e {
namespace {

constexpr Look kGreen{10, 0};
constexpr Look kBlinking{14, 0, true};

// Tests run against a Session started with Board's options. They send menu keys, wait for a
// screen, check text and Look at given rows and columns, then compare the files in the session's
// directory.
class Eprom : public testing::TestWithParam<int> {
 protected:
  // zevboard's options for the board model under test.
  std::vector<std::string> Board(std::vector<std::string> options) const {
    // The list is taken by value, so the model goes in front of a copy and the caller's own
    // options follow it.
    options.insert(options.begin(), {"--model", std::to_string(GetParam())});
    return options;
  }
};

// Makes two instances of each TEST_P below, one for model 130 and one for 131, so an expectation
// has to hold on both boards.
INSTANTIATE_TEST_SUITE_P(Boards, Eprom, testing::Values(130, 131), ModelName);

struct ReadCase {
  std::string_view key;
  std::string_view socket;  // --epr1 or --epr2
  std::string_view type;
  std::size_t size;
  std::string_view banner;
  // Passed to Banner with the text. Text width and this count add up to 64 in each banner here: 26
  // + 38 for EPROM 1, 24 + 40 for EPROM 2. A changed title needs a changed count.
  int rulesAfter;
};

// The keys 2 and l both lead to the EPR2 reading, so the two rows for that socket also cover both
// keys.
const ReadCase kReadCases[] = {
    {"1", "--epr1", "27C64", 8192, " LECTURE EPROM 1 (MASTER) ", 38},
    {"2", "--epr2", "27C128", 16384, " LECTURE EPROM 2 (COPY) ", 40},
    {"l", "--epr2", "27C256", 32768, " LECTURE EPROM 2 (COPY) ", 40},
};

TEST_P(Eprom, ReadsEachEpromTypeIntoAFileOfItsBytes) {
  for (const ReadCase& t : kReadCases) {
    SCOPED_TRACE(t.type);
    // A new session per case: the board gets its EPROM from the start options, and the directory
    // holds no file from the case before.
    Session s(Board({std::string(t.socket), std::string(t.type) + ":pattern"}));
    Console& c = s.console;
    ASSERT_TRUE(MenuShown(c));
    c.Type(t.key);
    ASSERT_TRUE(Appears(c, 12, 36, "........"));
    EXPECT_TRUE(Shows(c, 2, 1, Banner(t.banner, t.rulesAfter), {15, 1}));
    EXPECT_TRUE(Shows(c, 10, 20, " TITRE du FICHIER (.BIN) à sauvegarder:", {11, 1}));
    EXPECT_TRUE(Shows(c, 12, 36, "........", {14, 0}));
    EXPECT_TRUE(Shows(c, 14, 31, " (8 lettres maxi) ", {7, 0}));
    // Only the first 8 characters make the name.
    ASSERT_TRUE(EnterName(c, "abcdefghij"));
    ASSERT_TRUE(PromptShown(c));
    // The expected content is built here independently of the console. Both the checksum on the
    // screen and the saved file are compared with it.
    const std::string bytes = PatternEprom(t.size);
    EXPECT_TRUE(Shows(c, 10, 22, " SAUVEGARDE DU FICHIER ABCDEFGH.BIN ", {13, 1}));
    EXPECT_TRUE(Shows(c, 5, 3, "TYPE D'EPROM: " + std::string(t.type), kGreen));
    EXPECT_TRUE(Shows(c, 14, 33, "CHEKSUM:&H" + Checksum(bytes), {14, 0}));
    EXPECT_TRUE(SameBytes(s.dir.Read("ABCDEFGH.BIN"), bytes));
    ASSERT_TRUE(BackToMenu(c));
    c.Type("q");
    EXPECT_TRUE(EndsWith(c, 0));
  }
}

TEST_P(Eprom, ReadingAnEmptySocketReportsTheSwitchAndKeepsTheOldFile) {
  Session s(Board({"--epr1", "empty"}));
  Console& c = s.console;
  // The file must exist before the reading, under the name that the typed "old" turns into once
  // upper-cased and given its extension.
  s.dir.Write("OLD.BIN", "keep me");
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "old"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 22, " ** ERREUR POSITION INTERRUPTEUR ** ", kBlinking));
  // Checked while the error prompt still waits, so the old file has to be intact at that point and
  // not just after the return to the menu.
  EXPECT_EQ(s.dir.Read("OLD.BIN"), "keep me");
  ASSERT_TRUE(BackToMenu(c));
}

TEST_P(Eprom, KeyAbandoningTheReadShowsTheCableHintAndWritesNothing) {
  // The board goes quiet at the first reading request, which leaves the console waiting until a
  // key arrives.
  Session s(Board({"--silent-after", "L1"}));
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("1");
  ASSERT_TRUE(EnterName(c, "late"));
  // The key must not be sent before the wait is on the screen, or it could be taken by an earlier
  // step and the abandon path would not run.
  ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
  c.Type("x");
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 29, "DEMANDE D'INTERRUPTION", kBlinking));
  EXPECT_TRUE(Shows(c, 14, 8, "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET",
                    {7, 0}));
  ASSERT_TRUE(BackToMenu(c));
  EXPECT_FALSE(s.dir.Read("LATE.BIN"));
}

// 100 bytes with every value a line could mangle: 0, CR, LF, Ctrl-Z, 0xFF.
std::string ShortImage() {
  std::string bytes;
  // Gives LF at index 0 (0 + 10) and CR at index 79 (79 * 13 + 10 = 1037, and 1037 - 1024 = 13).
  // Changing the factor or the length can lose the CR.
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>((i * 13 + 10) % 256);
  bytes[1] = '\0';
  bytes[2] = '\x1A';
  // The formula gives no 0xFF below index 100. Placed last, it equals the padding that follows it
  // in the EPROM, so the end of the data cannot be told from the padding by value.
  bytes[99] = '\xFF';
  return bytes;
}

// A full round trip in one session: program the blank EPR2 from the picker, then read it back. A
// second session would start from a blank EPROM again and prove nothing.
TEST_P(Eprom, ProgramsEpr2FromAFileAndReadsItBackPadded) {
  Session s(Board({"--epr2", "27C64:blank"}));
  Console& c = s.console;
  const std::string image = ShortImage();
  s.dir.Write("SRC.BIN", image);
  ASSERT_TRUE(MenuShown(c));
  c.Type("4");
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" PROGRAMMATION EPROM 2 ", 41), {15, 1}));
  EXPECT_TRUE(Shows(c, 8, 3, "RAPPEL:", {12, 0}));
  EXPECT_TRUE(Shows(c, 10, 4,
                    "Les <fichier.MAC> sont utilisés pour programmer les MACH130 directement.",
                    {15, 0}));
  EXPECT_TRUE(Shows(
      c, 14, 1, "Dans ce cas l'EPROM contenant le <fichier.MAC> est située dans le support EPR1",
      {15, 0}));
  EXPECT_TRUE(
      Shows(c, 16, 11, "Les <fichier.BIN> sont utilisés pour programmer les EPROMS", {15, 0}));
  c.Type(" ");
  ASSERT_TRUE(Appears(c, 9, 30, PickerLine("SRC", "BIN")));
  EXPECT_TRUE(Shows(c, 6, 25, "TOUCHE [Ech] pour ANNULER", {14, 0}));
  EXPECT_TRUE(Shows(c, 8, 28, "╔" + Repeated("═", 18) + "╗", {7, 1}));
  EXPECT_TRUE(Shows(c, 19, 28, "╚" + Repeated("═", 18) + "╝", {7, 1}));
  EXPECT_TRUE(Shows(c, 9, 30, PickerLine("SRC", "BIN"), {1, 7}));
  // No arrow key comes first: Enter takes the row already highlighted, which the check above found
  // to be SRC.BIN.
  c.Press(Key::kEnter);
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK  ** ", kGreen));
  EXPECT_TRUE(Shows(c, 5, 4, "    TYPE EPROM: 27C64", kGreen));
  // The count follows the EPROM, not the file: 8192 bytes in 128 blocks is 64 bytes a block, while
  // the 100 bytes of the image would fill less than two.
  EXPECT_TRUE(Shows(c, 5, 47, "PROGRAMMATION  128 / 128        ", {15, 0}));
  EXPECT_TRUE(Shows(c, 24, 3, "ALGO:2", {15, 0}));

  ASSERT_TRUE(BackToMenu(c));
  c.Type("L");
  ASSERT_TRUE(EnterName(c, "back"));
  ASSERT_TRUE(PromptShown(c));
  // The 100 bytes of the image come first, then 8192 - 100 = 8092 bytes of 0xFF, the erased value,
  // up to the size of a 27C64.
  EXPECT_TRUE(SameBytes(s.dir.Read("BACK.BIN"), image + Bytes(8192 - 100, 0xFF)));
  EXPECT_EQ(s.dir.Read("SRC.BIN"), image);
}

// Starts programming EPR2 with the only file of the directory.
testing::AssertionResult StartProgrammingEpr2(Console& c) {
  if (auto shown = MenuShown(c); !shown) return shown;
  c.Type("p");
  if (auto shown = PromptShown(c); !shown) return shown;
  c.Type(" ");
  return Pick(c, "SRC", "BIN");
}

TEST_P(Eprom, ProgrammingRefusesAnEpr2ThatIsNotBlank) {
  Session s(Board({"--epr2", "27C64:pattern"}));
  Console& c = s.console;
  s.dir.Write("SRC.BIN", ShortImage());
  ASSERT_TRUE(StartProgrammingEpr2(c));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 28, " ** EPROM NON VIERGE ** ", kBlinking));
  EXPECT_TRUE(Shows(c, 5, 4, "    TYPE EPROM: 27C64", kGreen));
  ASSERT_TRUE(BackToMenu(c));
  // Reading the EPROM back shows that the refusal came before anything was written: the pattern is
  // still whole.
  c.Type("2");
  ASSERT_TRUE(EnterName(c, "back"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(SameBytes(s.dir.Read("BACK.BIN"), PatternEprom(8192)));
}

TEST_P(Eprom, BoardReportingFailedProgrammingShowsTheFault) {
  Session s(Board({"--epr2", "27C64:blank", "--fail-program-block", "3"}));
  Console& c = s.console;
  s.dir.Write("SRC.BIN", ShortImage());
  ASSERT_TRUE(StartProgrammingEpr2(c));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 26, " ** DEFAUT PROGRAMMATION ** ", kBlinking));
  EXPECT_TRUE(Shows(c, 24, 3, "ALGO:0", {15, 0}));
  // The progress line stays at the block that failed, matching the 3 given to the board.
  EXPECT_TRUE(Shows(c, 5, 47, "PROGRAMMATION  3 / 128", {15, 0}));
  ASSERT_TRUE(BackToMenu(c));
}

// A block checksum the host does not agree with breaks the dialogue: the
// program ends, with the message where the progress line left the cursor.
TEST_P(Eprom, WrongBlockChecksumEndsTheProgram) {
  Session s(Board({"--epr2", "27C64:blank", "--bad-checksum-block", "2"}));
  Console& c = s.console;
  s.dir.Write("SRC.BIN", ShortImage());
  ASSERT_TRUE(StartProgrammingEpr2(c));
  EXPECT_TRUE(EndsWith(c, 0));
  // The program has ended, so the messages are looked for in the screen kept from the moment the
  // terminal was restored. The assertion also guards the dereferences below.
  ASSERT_TRUE(c.AtRestore());
  EXPECT_TRUE(Shows(*c.AtRestore(), 6, 1, "DEFAUT de DIALOGUE ", {15, 0}));
  EXPECT_TRUE(Shows(*c.AtRestore(), 5, 47, "PROGRAMMATION  2 / 128", {15, 0}));
  EXPECT_TRUE(LeftOnTheShell(c));
}

struct Message {
  // The texts are centred on 80 columns: a width of 20 starts at (80 - 20) / 2 = 30, 28 at 26, and
  // 42 at 19. A reworded message needs a new column.
  int col;  // on row 12
  std::string_view text;
  Look look;
};

struct BlankCase {
  std::string_view board;  // zevboard's options; FILE: 16 erased bytes, then 0x7F
  std::string_view key;
  std::string_view banner;
  // Empty when the board cannot name a type, as with the empty socket; the check is then skipped,
  // not turned into a check for a blank row.
  std::string_view typeLine;  // row 4, column 4
  Message answer;
  std::string_view address;  // row 14, column 33, when not blank
};

const BlankCase kBlankCases[] = {
    {"--epr1 27C64:blank",
     "6",
     " TEST VIRGINITE EPROM1 ",
     "EPROM type 27C64",
     {30, " ** EPROM VIERGE ** ", kGreen},
     ""},
    {"--epr2 27C256:blank",
     "7",
     " TEST VIRGINITE EPROM2 ",
     "EPROM type 27C256",
     {30, " ** EPROM VIERGE ** ", kGreen},
     ""},
    {"--epr1 27C64:FILE",
     "6",
     " TEST VIRGINITE EPROM1 ",
     "EPROM type 27C64",
     {26, " ** EPROM DEJA PROGRAMME ** ", kBlinking},
     "ADRESSE:&H0010"},
    {"--epr2 27C128:pattern",
     "v",
     " TEST VIRGINITE EPROM2 ",
     "EPROM type 27C128",
     {26, " ** EPROM DEJA PROGRAMME ** ", kBlinking},
     "ADRESSE:&H0000"},
    {"--epr1 empty",
     "6",
     " TEST VIRGINITE EPROM1 ",
     "",
     {19, "** MAUVAISE POSITION INTERRUPTEUR EPROM **", kBlinking},
     ""},
};

TEST_P(Eprom, BlankChecksReportWhatTheBoardFound) {
  TempDir inputs;
  // Offsets 0 to 15 are erased and 0x7F stands at offset 16, hence the expected address &H0010.
  // The directory is declared outside the loop so that it outlives the sessions using it.
  inputs.Write("FILE", Bytes(16, 0xFF) + '\x7F');
  for (const BlankCase& t : kBlankCases) {
    SCOPED_TRACE(t.board);
    std::string options(t.board);
    // The match includes the colon but the replacement covers the last 4 characters alone, so
    // 27C64:FILE becomes 27C64: followed by the real path. This must happen before the text is
    // split into options.
    if (options.ends_with(":FILE"))
      options.replace(options.size() - 4, 4, (inputs.Path() / "FILE").string());
    Session s(Board(Words(options)));
    Console& c = s.console;
    ASSERT_TRUE(MenuShown(c));
    c.Type(t.key);
    ASSERT_TRUE(PromptShown(c));
    EXPECT_TRUE(Shows(c, 2, 1, Banner(t.banner, 41), {15, 1}));
    if (!t.typeLine.empty()) {
      EXPECT_TRUE(Shows(c, 4, 4, t.typeLine, kGreen));
    }
    EXPECT_TRUE(Shows(c, 12, t.answer.col, t.answer.text, t.answer.look));
    if (!t.address.empty()) {
      EXPECT_TRUE(Shows(c, 14, 33, t.address, {7, 0}));
    }
    ASSERT_TRUE(BackToMenu(c));
  }
}

// A wrong echo means the board is lost: the reset message, a key, the end.
TEST_P(Eprom, WrongEchoOfTheBlankCheckAsksForAReset) {
  // The board answers the V request with X. Unlike the failures above that return to the menu, the
  // key after this message ends the program, still with status 0.
  Session s(Board({"--wrong-echo", "V=X"}));
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("6");
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 20, "faire un RESET et relancer le programme", kBlinking));
  c.Type(" ");
  EXPECT_TRUE(EndsWith(c, 0));
}

}  // namespace
}  // namespace zev::e2e
