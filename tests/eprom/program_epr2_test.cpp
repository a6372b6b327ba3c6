/*
 * Drives the programming of the EPROM in socket 2 from the introduction through the file picker to
 * the last prompt, with a simulated board at the other end. The host sends "P" and "2", then
 * blocks of 64 bytes, each closed by "O" once the board's checksum agrees, and the board answers a
 * programmed block with "!". The tests compare this traffic, the EPROM's final contents, the
 * screen and the tones. Faults fall into two groups: those that show a message and return to the
 * menu, and those that end the program without a prompt.
 */
#include "eprom/program_epr2.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/eprom/eprom_test_support.h"
#include "tests/support/epr2_traffic.h"

namespace zev::test {
namespace {

using sim::EpromType;

// Keys of a run to its end: the introduction, Enter in the picker, the last prompt.
constexpr std::string_view kKeysToTheEnd = " \r ";

// The text filled with blanks to `width` cells.
std::string Padded(std::string text, std::size_t width = 80) {
  // Cells, not bytes, are counted, because accented letters in the introduction take more than one
  // byte. Text already wide enough is returned whole, which also keeps the unsigned subtraction
  // from wrapping.
  const std::size_t cells = TextLength(text);
  return cells < width ? text + std::string(width - cells, ' ') : text;
}

sim::BoardConfig BlankEpr2(EpromType type) {
  sim::BoardConfig config;
  config.epr2 = sim::BlankEprom(type);
  return config;
}

// One run of the operation against the board, with one file to pick.
struct ProgramRun {
  // The file and the keys are in place before the scenario starts, while Run is left to the test,
  // so that it can cut the line or rewrite a reply in between.
  ProgramRun(sim::BoardConfig config, const std::string& file, std::string data,
             std::string_view keys)
      : s(std::move(config)) {
    s.files().Put(file, std::move(data));
    s.keys().Type(keys);
    s.Start();
  }
  // An empty result means a return to the menu; a number is the status with which the program
  // ended.
  std::optional<int> Run() {
    return ExitStatusOf([this] { ProgramEpr2(s.program()); });
  }
  const TextScreen& LastPrompt() const { return LastKeyScreen(s); }

  Scenario s;
};

// The EPROM's size, not the file's, decides how much is sent. Short files are filled up, long ones
// are cut, and a .MAC file goes out like the others with its header as ordinary data.
TEST(ProgramEpr2, SendsTheWholeFileBlockByBlockAndTheBoardHoldsIt) {
  struct Case {
    const char* name;
    EpromType type;
    std::size_t epromSize;
    const char* file;
    std::string data;
    // The EPROM's size divided by 64: 8192 gives 128, 16384 gives 256 and 32768 gives 512.
    std::size_t blocks;
    const char* typeName;
  };
  const Case kCases[] = {
      {"100 bytes on a 27C64", EpromType::k27C64, 8192, "SHORT.BIN", Image(100), 128, "27C64"},
      {"empty file", EpromType::k27C64, 8192, "EMPTY.BIN", "", 128, "27C64"},
      {"exactly a 27C128", EpromType::k27C128, 16384, "EXACT.BIN", Image(16384), 256, "27C128"},
      {"longer than a 27C64", EpromType::k27C64, 8192, "LONG.BIN", Image(8192 + 500), 128, "27C64"},
      {"longer than a 27C256", EpromType::k27C256, 32768, "HUGE.BIN", Image(32768 + 3 * 64 + 5),
       512, "27C256"},
      {".MAC file, header included", EpromType::k27C128, 16384, "AUTO.MAC",
       "ZEV130 N" + Image(9000), 256, "27C128"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(BlankEpr2(c.type), c.file, c.data, kKeysToTheEnd);
    ASSERT_EQ(run.Run(), std::nullopt);

    const std::string& received = run.s.board().Received();
    // Two command characters, then 64 data bytes and an "O" for each block: 128 blocks make 2 +
    // 128 * 65 = 8322 bytes.
    EXPECT_EQ(received.size(), 2 + c.blocks * 65);
    EXPECT_TRUE(received == Traffic(c.data, c.blocks));
    // Cuts a file that is too long, and the resize below fills one that is too short: 100 bytes on
    // a 27C64 leave 8092 bytes at 0xFF.
    std::string expected = c.data.substr(0, c.epromSize);
    expected.resize(c.epromSize, '\xFF');
    EXPECT_TRUE(run.s.board().Epr2().contents == expected);

    const TextScreen& screen = run.LastPrompt();
    EXPECT_EQ(Cells(screen, 5, 1, 40), Padded(std::string("       TYPE EPROM: ") + c.typeName, 40));
    EXPECT_TRUE(ColoursAre(screen, 5, 4, 19, 10, 0));
    // The counter has a blank on both sides of each number. After the last block both numbers are
    // equal, as in "PROGRAMMATION  128 / 128 ".
    const std::string total = " " + std::to_string(c.blocks) + " ";
    EXPECT_EQ(Cells(screen, 5, 47, 80),
              Padded("PROGRAMMATION " + total + "/" + total + "       ", 34));
    EXPECT_EQ(Cells(screen, 12, 28, 52), " ** PROGRAMMATION OK  ** ");
    EXPECT_TRUE(ColoursAre(screen, 12, 28, 52, 10, 0));
    EXPECT_TRUE(Played(run.s.Tones(), SuccessTuneTones()));
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
  }
}

// Looks at the bytes on the wire, which the contents alone cannot settle: cells left unprogrammed
// in a blank EPROM would read 0xFF as well.
TEST(ProgramEpr2, ShortFileIsPaddedWith255) {
  const std::string data = Image(100);
  ProgramRun run(BlankEpr2(EpromType::k27C64), "SHORT.BIN", data, kKeysToTheEnd);
  ASSERT_EQ(run.Run(), std::nullopt);

  // Each block travels as 64 bytes and the host's "O", behind "P" and "2".
  const std::string& received = run.s.board().Received();
  ASSERT_EQ(received.size(), 2u + 128 * 65);
  EXPECT_EQ(received.substr(2, 64), data.substr(0, 64));
  // The second block starts at 2 + 65 = 67. It carries the file's last 36 bytes, since 100 - 64 =
  // 36, and 28 bytes of padding.
  EXPECT_EQ(received.substr(2 + 65, 64), data.substr(64, 36) + std::string(28, '\xFF'));
  // Counts from 0, so this covers blocks 3 to 128; the third starts at 2 + 65 * 2 = 132. The 65
  // characters compared include the closing "O".
  for (std::size_t b = 2; b < 128; ++b) {
    SCOPED_TRACE("block " + std::to_string(b + 1));
    ASSERT_EQ(received.substr(2 + 65 * b, 65), std::string(64, '\xFF') + "O");
  }
}

TEST(ProgramEpr2, IntroductionThenAClearedWorkArea) {
  ProgramRun run(BlankEpr2(EpromType::k27C64), "SHORT.BIN", Image(100), kKeysToTheEnd);
  ASSERT_EQ(run.Run(), std::nullopt);

  // The first key wait is the introduction's, so the first screen kept is the one to examine.
  const TextScreen& intro = run.s.ScreensAtKeys().front();
  const std::string title = TitleRow(" PROGRAMMATION EPROM 2 ", 41);
  ASSERT_EQ(TextLength(title), 78u);
  EXPECT_EQ(Cells(intro, 2, 1, 80), title + "  ");
  EXPECT_TRUE(ColoursAre(intro, 2, 1, 78, 15, 1));
  EXPECT_EQ(Cells(intro, 8, 1, 10), "  RAPPEL: ");
  EXPECT_TRUE(ColoursAre(intro, 8, 3, 9, 12, 0));
  struct Line {
    int row;
    int column;
    std::string text;
  };
  const Line kLines[] = {
      {10, 4, "Les <fichier.MAC> sont utilisés pour programmer les MACH130 directement."},
      {12, 8, " ou pour programmer un MACH130 en mode AUTONOME avec une EPROM."},
      {14, 1, "Dans ce cas l'EPROM contenant le <fichier.MAC> est située dans le support EPR1"},
      {16, 11, "Les <fichier.BIN> sont utilisés pour programmer les EPROMS"},
  };
  for (const Line& line : kLines) {
    SCOPED_TRACE(line.row);
    EXPECT_EQ(Cells(intro, line.row, 1, 80), Padded(std::string(line.column - 1, ' ') + line.text));
    // The length is taken in cells, as a byte count would put the last column too far right on the
    // lines with accents.
    const int last = line.column + static_cast<int>(TextLength(line.text)) - 1;
    EXPECT_TRUE(ColoursAre(intro, line.row, line.column, last, 15, 0));
  }

  // The picker's box is gone once the board is spoken to.
  const TextScreen& end = run.LastPrompt();
  for (int row = 6; row <= 21; ++row) {
    // Row 12 holds the closing message, so it is the one row in this range that may not be blank.
    if (row == 12) continue;
    SCOPED_TRACE(row);
    EXPECT_EQ(Cells(end, row, 1, 80), Padded(""));
  }
}

// The latest known report stays on show: "23" ends as 3, while the X in "2X" leaves the 2
// standing. An X alone leaves the row blank. In each case the blocks sent are the same.
TEST(ProgramEpr2, AlgorithmReportsShowOnRow24AndOthersAreIgnored) {
  struct Case {
    const char* algorithm;  // what the board says before its first "!"
    const char* row24;
  };
  const Case kCases[] = {
      {"2", "  ALGO:2"}, {"3", "  ALGO:3"}, {"23", "  ALGO:3"}, {"2X", "  ALGO:2"}, {"X", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("board reports ") + c.algorithm);
    sim::BoardConfig config = BlankEpr2(EpromType::k27C64);
    config.algorithm = c.algorithm;
    const std::string data = Image(300);
    ProgramRun run(std::move(config), "ALGO.BIN", data, kKeysToTheEnd);
    ASSERT_EQ(run.Run(), std::nullopt);
    EXPECT_EQ(Cells(run.LastPrompt(), 24, 1, 80), Padded(c.row24));
    EXPECT_TRUE(run.s.board().Received() == Traffic(data, 128));
    EXPECT_EQ(Cells(run.LastPrompt(), 12, 28, 52), " ** PROGRAMMATION OK  ** ");
  }
}

TEST(ProgramEpr2, FinishedAfterBlock10Of256EndsAtOnce) {
  const std::string data = Image(16384);
  ProgramRun run(BlankEpr2(EpromType::k27C128), "EXACT.BIN", data, kKeysToTheEnd);
  // The tenth "!" arrives as "O", the board's word that it has finished, so the host must stop
  // there with 246 of the 256 blocks unsent and still report success.
  RewriteReply(run.s, '!', 10, 'O');
  ASSERT_EQ(run.Run(), std::nullopt);

  // The line's record serves as proof that no eleventh block went out.
  EXPECT_TRUE(run.s.line().Sent() == Traffic(data, 10));
  const TextScreen& screen = run.LastPrompt();
  EXPECT_EQ(Cells(screen, 5, 47, 80), Padded("PROGRAMMATION  10 / 256", 34));
  EXPECT_EQ(Cells(screen, 12, 28, 52), " ** PROGRAMMATION OK  ** ");
  EXPECT_TRUE(Played(run.s.Tones(), SuccessTuneTones()));
}

TEST(ProgramEpr2, CancelledChoiceSendsNothing) {
  // The blank passes the introduction and Escape leaves the picker. Nothing may reach the board,
  // as even a lone "P" would open a programming run.
  ProgramRun run(BlankEpr2(EpromType::k27C64), "SHORT.BIN", Image(100), " \x1b");
  ASSERT_EQ(run.Run(), std::nullopt);
  EXPECT_EQ(run.s.line().Sent(), "");
  EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
}

// Faults that end the operation with a message and a key, back to the menu.
TEST(ProgramEpr2, DialogueFaultsReturnToTheMenu) {
  const std::string data = Image(1000);
  struct Case {
    const char* name;
    sim::BoardConfig config;
    bool cutLine;
    // Interrupted cases need two keys after the picker's Enter, one to abandon the wait and one to
    // answer the prompt. The others need only the last.
    std::string keys;
    std::string sent;
    std::string message;
    int column;
    // Set for faults the board reports about the EPROM, and not for an interruption, which the
    // user asked for.
    bool errorBeep;
    const char* row5;  // nullptr: not looked at
  };
  // Takes the configuration by value, so each case changes its own copy and the shared blank one
  // stays as it was.
  auto with = [](sim::BoardConfig config, auto change) {
    change(config);
    return config;
  };
  const sim::BoardConfig blank = BlankEpr2(EpromType::k27C64);
  const Case kCases[] = {
      {"key while waiting for P", blank, true, " \rkk", "P", " DEMANDE D'INTERRUPTION ", 28, false,
       ""},
      {"key while waiting for 2", with(blank, [](auto& c) { c.faults.silentAfter = "P"; }), false,
       " \rkk", "P2", "DEMANDE D'INTERRUPTION", 29, false, ""},
      {"EPROM not blank",
       with(blank, [](auto& c) { c.epr2 = sim::PatternEprom(EpromType::k27C64); }), false, " \rk",
       "P2", " ** EPROM NON VIERGE ** ", 28, true, "       TYPE EPROM: 27C64"},
      {"type character 7", with(blank, [](auto& c) { c.faults.typeCharacter = '7'; }), false,
       " \rk", "P2", " ** TYPE D'EPROM INCONNU ** ", 26, true, ""},
      {"empty socket, type 0", sim::BoardConfig{}, false, " \rk", "P2",
       " ** TYPE D'EPROM INCONNU ** ", 26, true, ""},
      {"board reports 0 after block 5", with(blank, [](auto& c) { c.faults.failProgramBlock = 5; }),
       false, " \rk", Traffic(data, 5), " ** DEFAUT PROGRAMMATION ** ", 26, true, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Copied before the run, to show afterwards that a dialogue stopped ahead of the first block
    // left the EPROM untouched.
    const std::string before = c.config.epr2.contents;
    ProgramRun run(c.config, "FAULT.BIN", data, c.keys);
    run.s.line().cut = c.cutLine;
    ASSERT_EQ(run.Run(), std::nullopt);

    EXPECT_TRUE(run.s.line().Sent() == c.sent);
    const TextScreen& screen = run.LastPrompt();
    EXPECT_EQ(Cells(screen, 12, 1, 80), Padded(std::string(c.column - 1, ' ') + c.message));
    const int last = c.column + static_cast<int>(c.message.size()) - 1;
    EXPECT_TRUE(ColoursAre(screen, 12, c.column, last, 30, 0));
    EXPECT_EQ(Played(run.s.Tones(), ErrorBeepTones()), c.errorBeep);
    if (c.row5 != nullptr) {
      EXPECT_EQ(Cells(screen, 5, 1, 80), Padded(c.row5));
    }
    EXPECT_EQ(run.s.keys().KeysLeft(), 0u);
    // The case that fails at block 5 has already sent data to be programmed, so its contents
    // cannot be expected to match the earlier ones.
    if (c.config.faults.failProgramBlock == 0) {
      EXPECT_TRUE(run.s.board().Epr2().contents == before);
    }
  }
}

TEST(ProgramEpr2, BoardReportingFailureShowsAlgo0) {
  sim::BoardConfig config = BlankEpr2(EpromType::k27C64);
  // The board's "0" is a failure report, but it also appears on row 24, where the algorithm
  // reports 2 and 3 are shown.
  config.faults.failProgramBlock = 5;
  ProgramRun run(std::move(config), "FAIL.BIN", Image(1000), " \rk");
  ASSERT_EQ(run.Run(), std::nullopt);
  EXPECT_EQ(Cells(run.LastPrompt(), 24, 1, 80), Padded("  ALGO:0"));
}

// A dialogue that has gone wrong ends the program without a prompt.
TEST(ProgramEpr2, BrokenDialogueEndsTheProgram) {
  const std::string data = Image(1000);
  struct Case {
    const char* name;
    sim::Faults faults;
    std::string file;
    std::string sent;
    // The type text takes 24 cells and 22 blanks follow, which puts PROGRAMMATION at column 47,
    // where the successful runs have it too.
    std::string row5;
    std::string row6;
  };
  // Starts from a set without faults and applies one change, so each case breaks the dialogue in a
  // single way.
  auto faults = [](auto change) {
    sim::Faults f;
    change(f);
    return f;
  };
  // With no data every byte sent is padding. The sum, 64 * 255 = 16320 = 0x3FC0, contains letters,
  // without which lower case would make no difference.
  const std::string empty;
  // In the checksum cases "N" takes the place of "O" and refuses the block. Block counts from 0,
  // so Block(data, 2) is the third, sent after the two accepted ones in Traffic(data, 2).
  const Case kCases[] = {
      {"wrong echo to P", faults([](auto& f) { f.wrongEcho["P"] = 'X'; }), data, "P", "", ""},
      {"wrong echo to 2", faults([](auto& f) { f.wrongEcho["P2"] = 'P'; }), data, "P2", "", ""},
      {"checksum wrong for block 3", faults([](auto& f) { f.badChecksumBlock = 3; }), data,
       Traffic(data, 2) + Block(data, 2) + "N",
       "       TYPE EPROM: 27C64" + std::string(22, ' ') + "PROGRAMMATION  3 / 128",
       "DEFAUT de DIALOGUE "},
      // The first block is all 255: its sum 3FC0 arrives as 3fc0.
      {"lower-case checksum", faults([](auto& f) { f.lowerCaseChecksums = true; }), empty,
       "P2" + std::string(64, '\xFF') + "N",
       "       TYPE EPROM: 27C64" + std::string(22, ' ') + "PROGRAMMATION  1 / 128",
       "DEFAUT de DIALOGUE "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config = BlankEpr2(EpromType::k27C64);
    config.faults = c.faults;
    // Only the introduction and the picker wait for keys.
    ProgramRun run(std::move(config), "BROKEN.BIN", c.file, " \r");
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.s.line().Sent() == c.sent);
    // Two key waits, the introduction and the picker, show that the fault brought up no prompt of
    // its own.
    EXPECT_EQ(run.s.ScreensAtKeys().size(), 2u);
    // The live screen is read here, because the last one kept at a key wait is the picker's and
    // predates the fault.
    EXPECT_EQ(run.s.Row(5), Padded(c.row5));
    EXPECT_EQ(run.s.Row(6), Padded(c.row6));
    EXPECT_EQ(run.s.Row(12), Padded(""));
  }
}

}  // namespace
}  // namespace zev::test
