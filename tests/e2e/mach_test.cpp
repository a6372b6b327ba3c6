// The MACH operations on both boards: reading the device into a .MAC file,
// the blank check, the erase, programming from a .MAC file with its
// verification, and their failures.
#include "tests/e2e/e2e_test_support.h"

namespace zev::e2e {
namespace {

constexpr Look kGreen{10, 0};
constexpr Look kBlinking{14, 0, true};
constexpr int kCells = 4392;

class Mach : public testing::TestWithParam<int> {
 protected:
  bool Is131() const { return GetParam() == 131; }
  std::vector<std::string> Board(std::vector<std::string> options) const {
    options.insert(options.begin(), {"--model", std::to_string(GetParam())});
    return options;
  }
};

INSTANTIATE_TEST_SUITE_P(Boards, Mach, testing::Values(130, 131), ModelName);

// zevboard's patterned MACH in read order: value q = (7 q + 3) mod 16.
int PatternValue(int q) { return (7 * q + 3) % 16; }

int Complemented(int v) { return (15 - v) * 16 + v; }

// The .MAC file a read of the patterned MACH writes, worked out from the
// layouts: 130 pairs (complemented mirrored value, value) and 216 x 0xFF;
// 131 bytes (mirrored value, value) and 3792 x 0x00.
std::string PatternFile(bool is131, bool protection) {
  std::string file = is131 ? std::string("ZEV131 ") + (protection ? "O" : "N") : "ZEV130 N";
  for (int r = 0; r < 61; ++r) {
    for (int j = 0; j < 72; ++j) {
      const int value = PatternValue(72 * r + j);
      const int mirrored = PatternValue(72 * r + 71 - j);
      if (is131) {
        file += static_cast<char>(mirrored * 16 + value);
      } else {
        file += static_cast<char>(Complemented(mirrored));
        file += static_cast<char>(value);
      }
    }
  }
  return file + (is131 ? Bytes(3792, 0x00) : Bytes(216, 0xFF));
}

std::string PatternChecksum() {
  std::string values;
  for (int q = 0; q < kCells; ++q) values += static_cast<char>(PatternValue(q));
  return Checksum(values);
}

// Reads the MACH into NAME.MAC and waits for the prompt after it.
testing::AssertionResult ReadMach(Console& c, std::string_view name) {
  if (auto shown = MenuShown(c); !shown) return shown;
  c.Type("3");
  if (auto entered = EnterName(c, name); !entered) return entered;
  return PromptShown(c);
}

TEST_P(Mach, ReadsTheDeviceIntoTheLayoutOfTheBoard) {
  Session s(Board({"--mach", "pattern"}));
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("3");
  ASSERT_TRUE(Appears(c, 12, 36, "........"));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" LECTURE MACH130 ", 47), {15, 1}));
  EXPECT_TRUE(Shows(c, 10, 20, " TITRE du FICHIER (.MAC) à sauvegarder:", {11, 1}));
  ASSERT_TRUE(EnterName(c, "pat"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 18, 33, "CHEKSUM:&H" + PatternChecksum(), {14, 0}));
  EXPECT_TRUE(
      Shows(c, 11, 8, " Création d'un fichier pour programmer le MACH en mode autonome", {15, 0}));
  EXPECT_TRUE(Shows(c, 13, 8, "     Ce fichier ", {15, 0}));
  EXPECT_TRUE(Shows(c, 13, 24, "PAT.MAC", {13, 0}));
  EXPECT_TRUE(Shows(c, 13, 31, " est à mettre dans l'eprom EPR1(MASTER)", {15, 0}));
  EXPECT_TRUE(Shows(c, 15, 15, " AVANT DE PROGRAMMER UN MACH 130 en MODE AUTONOME ", {15, 0}));
  EXPECT_TRUE(SameBytes(s.dir.Read("PAT.MAC"), PatternFile(Is131(), false)));
  ASSERT_TRUE(BackToMenu(c));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
}

TEST_P(Mach, KeyAbandoningTheReadShowsTheCableHintAndWritesNothing) {
  Session s(Board({"--silent-after", "LM"}));
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("3");
  ASSERT_TRUE(EnterName(c, "late"));
  ASSERT_TRUE(Appears(c, 14, 28, "TRANSFERT        /4392 "));
  ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
  EXPECT_TRUE(Shows(c, 14, 28, "TRANSFERT        /4392 ", {7, 0}));
  c.Type("x");
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 29, "DEMANDE D'INTERRUPTION", kBlinking));
  EXPECT_TRUE(Shows(c, 14, 8, "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET",
                    {7, 0}));
  ASSERT_TRUE(BackToMenu(c));
  EXPECT_FALSE(s.dir.Read("LATE.MAC"));
}

// Runs a blank check of the MACH and returns at its prompt.
testing::AssertionResult CheckMachBlank(Console& c) {
  if (auto shown = MenuShown(c); !shown) return shown;
  c.Type("8");
  return PromptShown(c);
}

constexpr std::string_view kBlank = " ** MACH VIERGE **";
constexpr std::string_view kProgrammed = "** MACH DEJA PROGRAMME **";

// Reads the device, erases it, programs it back from the file and reads it
// again: the second file is the first, byte for byte.
TEST_P(Mach, ErasesThenProgramsFromAFileThatReadsBackTheSame) {
  Session s(Board({"--mach", "pattern"}));
  Console& c = s.console;
  ASSERT_TRUE(CheckMachBlank(c));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" TEST VIRGINITE MACH130 ", 40), {15, 1}));
  EXPECT_TRUE(Shows(c, 12, 28, kProgrammed, kBlinking));
  ASSERT_TRUE(BackToMenu(c));
  ASSERT_TRUE(ReadMach(c, "pat"));
  ASSERT_TRUE(BackToMenu(c));

  c.Type("e");
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" EFFACEMENT DU MACH130 ", 41), {15, 1}));
  EXPECT_TRUE(Shows(c, 12, 28, "** Le MACH est EFFACE **", kGreen));
  ASSERT_TRUE(BackToMenu(c));
  ASSERT_TRUE(CheckMachBlank(c));
  EXPECT_TRUE(Shows(c, 12, 31, kBlank, kGreen));
  ASSERT_TRUE(BackToMenu(c));

  c.Type("m");
  ASSERT_TRUE(Pick(c, "PAT", "MAC"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" PROGRAMMATEUR DE MACH130 ", 38), {15, 1}));
  EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK ** ", {14, 1}));
  EXPECT_TRUE(Shows(c, 15, 32, " CHEKSUM &H" + PatternChecksum() + " ", {7, 0}));
  ASSERT_TRUE(BackToMenu(c));
  ASSERT_TRUE(CheckMachBlank(c));
  EXPECT_TRUE(Shows(c, 12, 28, kProgrammed, kBlinking));
  ASSERT_TRUE(BackToMenu(c));
  ASSERT_TRUE(ReadMach(c, "back"));
  EXPECT_TRUE(SameBytes(s.dir.Read("BACK.MAC"), PatternFile(Is131(), false)));
}

// Starts programming the MACH from NAME.MAC.
testing::AssertionResult StartProgrammingMach(Console& c, std::string_view name) {
  if (auto shown = MenuShown(c); !shown) return shown;
  c.Type("5");
  return Pick(c, name, "MAC");
}

TEST_P(Mach, FileOfTheOtherVariantIsRefusedBeforeAnythingIsSent) {
  Session s(Board({"--mach", "pattern"}));
  Console& c = s.console;
  s.dir.Write("OTHER.MAC", PatternFile(!Is131(), false));
  ASSERT_TRUE(StartProgrammingMach(c, "OTHER"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 24, " VERSION DE FICHIER NON CONFORME ", {14, 0}));
  EXPECT_EQ(Trimmed(c.Now(), 2), "") << "the whole screen is cleared\n" << c.Now().Dump();
  ASSERT_TRUE(BackToMenu(c));
  // Programming would have erased the device first.
  ASSERT_TRUE(CheckMachBlank(c));
  EXPECT_TRUE(Shows(c, 12, 28, kProgrammed, kBlinking));
}

struct FaultCase {
  std::string_view name;
  std::vector<std::string> board;
  int col;  // of the blinking message on row 12
  std::string_view message;
};

const FaultCase kFaultCases[] = {
    {"BadBlockChecksum",
     {"--bad-checksum-block", "5"},
     16,
     " DEFAUT DIALOGUE, faire un RESET et recommencer "},
    {"LowerCaseChecksum",
     {"--lower-case-checksums"},
     16,
     " DEFAUT DIALOGUE, faire un RESET et recommencer "},
    {"WrongReadBack", {"--wrong-verify-position", "100"}, 32, " * DEFAUT PROG * "},
    {"KeyWhileWaiting", {"--silent-after", "P"}, 29, "DEMANDE D'INTERRUPTION"},
};

TEST_P(Mach, ProgrammingFailuresAreReportedAndEndAtTheMenu) {
  for (const FaultCase& t : kFaultCases) {
    SCOPED_TRACE(t.name);
    Session s(Board(t.board));
    Console& c = s.console;
    s.dir.Write("SRC.MAC", PatternFile(Is131(), false));
    ASSERT_TRUE(StartProgrammingMach(c, "SRC"));
    if (t.message == "DEMANDE D'INTERRUPTION") {
      ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
      c.Type("x");
    }
    ASSERT_TRUE(PromptShown(c));
    EXPECT_TRUE(Shows(c, 12, t.col, t.message, kBlinking));
    ASSERT_TRUE(BackToMenu(c));
  }
}

// Failed erase attempts are counted on row 13; then the run goes on.
TEST_P(Mach, FailedEraseAttemptsAreShownAndProgrammingGoesOn) {
  Session s(Board({"--erase-failures", "2"}));
  Console& c = s.console;
  s.dir.Write("SRC.MAC", PatternFile(Is131(), false));
  ASSERT_TRUE(StartProgrammingMach(c, "SRC"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 13, 1, " ESSAIS EFFACEMENT ", {7, 0}));
  EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK ** ", {14, 1}));
}

// The 130 board must echo "M"; the 131 board's answer is not compared.
TEST_P(Mach, WrongEchoOfTheMachCommand) {
  Session s(Board({"--wrong-echo", "PM=X"}));
  Console& c = s.console;
  s.dir.Write("SRC.MAC", PatternFile(Is131(), false));
  ASSERT_TRUE(StartProgrammingMach(c, "SRC"));
  ASSERT_TRUE(PromptShown(c));
  if (Is131()) {
    EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK ** ", {14, 1}));
    ASSERT_TRUE(BackToMenu(c));
    return;
  }
  EXPECT_TRUE(Shows(c, 14, 8, "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET",
                    {7, 0}));
  // Back to the title; the board, still in its programming run, needs the
  // reset the hint asks for and does not answer.
  c.Type(" ");
  ASSERT_TRUE(Appears(c, 2, 1, Banner(" PROGRAMMATEUR ZEV130 ", 42)));
  EXPECT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
}

// A board that waits for its switch for more than 2 seconds gets the reminder
// during the third second; the run goes on when it answers.
TEST(MachSwitch, SilentBoardGetsTheSwitchReminderAndTheRunGoesOn) {
  Session s({"--switch-delay", "2600"});
  Console& c = s.console;
  s.dir.Write("SRC.MAC", PatternFile(false, false));
  ASSERT_TRUE(StartProgrammingMach(c, "SRC"));
  ASSERT_TRUE(Appears(c, 12, 30, "POSITION INTERRUPTEUR"));
  EXPECT_TRUE(Shows(c, 12, 30, "POSITION INTERRUPTEUR", kBlinking));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK ** ", {14, 1}));
}

struct EraseCase {
  std::string_view failures;  // attempts that fail
  std::string_view message;
  int col;
  Look look;
};

const EraseCase kEraseCases[] = {
    {"3", "** Le MACH est EFFACE **", 28, kGreen},
    {"4", " ** MACH NON EFFACABLE ** ", 27, kBlinking},
};

TEST_P(Mach, EraseTriesFourTimes) {
  for (const EraseCase& t : kEraseCases) {
    SCOPED_TRACE(t.failures);
    Session s(Board({"--mach", "pattern", "--erase-command-failures", std::string(t.failures)}));
    Console& c = s.console;
    ASSERT_TRUE(MenuShown(c));
    c.Type("E");
    ASSERT_TRUE(PromptShown(c));
    EXPECT_TRUE(Shows(c, 12, t.col, t.message, t.look));
    ASSERT_TRUE(BackToMenu(c));
  }
}

TEST_P(Mach, KeyDuringTheEraseShowsTheCableHint) {
  Session s(Board({"--silent-after", "E"}));
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  c.Type("E");
  ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
  c.Type("x");
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 29, "DEMANDE D'INTERRUPTION", kBlinking));
  EXPECT_TRUE(Shows(c, 14, 8, "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET",
                    {7, 0}));
  ASSERT_TRUE(BackToMenu(c));
}

}  // namespace
}  // namespace zev::e2e
