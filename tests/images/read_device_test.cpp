/*
 * Runs whole readings of an EPROM or a MACH against a simulated board and checks the bytes sent,
 * the file written, the screens and the tones. Keys are queued before the call, because the
 * reading takes them as it goes: first the name, then the answers to its prompts. A finished
 * reading replaces the file of that name. One that ends early, whether by a message, a program
 * exit or a thrown failure, must leave older files as they were. Line faults are set only after
 * the scenario has started, while board faults go into the configuration it is built from.
 */
#include "images/read_device.h"

#include <gtest/gtest.h>

#include <functional>

#include "console/console.h"
#include "console/main_loop.h"
#include "tests/support/checks.h"
#include "tests/support/scenario.h"

namespace zev {
namespace {

using sim::EpromType;
using test::Cells;
using test::ColoursAre;
using test::Scenario;

// The rule character takes several bytes in UTF-8, so the string is built by appending and not by
// a repeat count of one char.
std::string Rules(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "─";
  return out;
}

// The counts must fill columns 1 to 78: for EPROM 1 that is 1 + 12 + 26 for the title + 38 + 1. A
// changed title needs another rulesAfter.
std::string Banner(std::string_view title, int rulesAfter) {
  return " " + Rules(12) + std::string(title) + Rules(rulesAfter) + " ";
}

// Devices as the menu numbers them: 1 EPR1, 2 EPR2, 3 the MACH.
engine::Device Kind(int kind) { return static_cast<engine::Device>(kind - 1); }

// Both sockets get the same contents, so the file alone cannot tell which one was read; the bytes
// sent to the board do.
sim::BoardConfig WithEproms(EpromType type) {
  sim::BoardConfig config;
  config.epr1 = sim::PatternEprom(type);
  config.epr2 = sim::PatternEprom(type);
  return config;
}

TEST(ReadDevice, EpromIntoABinFileReplacingTheOldOne) {
  // Each 256 consecutive bytes (7 i + 3) mod 256 are 0..255 once: 32640 a
  // period, so 32, 64 and 128 periods sum to 0xFF000, 0x1FE000 and 0x3FC000.
  struct Case {
    int kind;
    EpromType type;
    std::string_view sent;  // to the board
    std::string_view title;
    int rulesAfter;
    std::string_view typeName;
    std::size_t size;
    std::string_view transfer;
    // The low 16 bits of the sum in hex: 0x1FE000 is shown as E000.
    std::string_view checksum;
  };
  const Case kCases[] = {
      {1, EpromType::k27C64, "L1", " LECTURE EPROM 1 (MASTER) ", 38, "27C64", 8192,
       "TRANSFERT      / 32 ", "F000"},
      {2, EpromType::k27C128, "L2", " LECTURE EPROM 2 (COPY) ", 40, "27C128", 16384,
       "TRANSFERT      / 64 ", "E000"},
      {1, EpromType::k27C256, "L1", " LECTURE EPROM 1 (MASTER) ", 38, "27C256", 32768,
       "TRANSFERT      / 128 ", "C000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typeName) + " kind " + std::to_string(c.kind));
    Scenario s(WithEproms(c.type));
    s.Start();
    s.files().Put("DUMP.BIN", "old contents");
    // The blank after Enter answers the closing prompt; without it the reading would wait for a
    // key that never comes.
    s.keys().Type("dump\r ");
    ReadDevice(s.program(), Kind(c.kind));

    EXPECT_EQ(s.board().Received(), c.sent);
    const auto& socket = c.kind == 2 ? s.board().Epr2() : s.board().Epr1();
    ASSERT_TRUE(s.files().Has("DUMP.BIN"));
    EXPECT_EQ(s.files().Get("DUMP.BIN").size(), c.size);
    EXPECT_EQ(s.files().Get("DUMP.BIN"), socket.contents);
    // A single file shows that the old one was replaced and nothing was left beside it.
    EXPECT_EQ(s.files().Files().size(), 1u);

    // The screen as it stood when the first letter of the name was read, so the dots are untouched
    // and the cursor is on the first of them.
    const TextScreen& naming = s.ScreensAtKeys().at(0);
    EXPECT_EQ(Cells(naming, 2, 1, 78), Banner(c.title, c.rulesAfter));
    EXPECT_TRUE(ColoursAre(naming, 2, 1, 78, 15, 1));
    EXPECT_EQ(Cells(naming, 10, 20, 58), " TITRE du FICHIER (.BIN) à sauvegarder:");
    EXPECT_TRUE(ColoursAre(naming, 10, 20, 58, 11, 1));
    EXPECT_EQ(Cells(naming, 12, 35, 44), " ........ ");
    EXPECT_TRUE(ColoursAre(naming, 12, 36, 43, 14, 0));
    EXPECT_EQ(Cells(naming, 14, 31, 48), " (8 lettres maxi) ");
    EXPECT_TRUE(ColoursAre(naming, 14, 31, 48, 7, 0));
    EXPECT_EQ(naming.CursorRow(), 12);
    EXPECT_EQ(naming.CursorCol(), 36);

    // The reading clears the screen at its end, so the result is checked on a screen recorded
    // while the prompt waited.
    const TextScreen* done = s.ScreenWith(14, "CHEKSUM");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Cells(*done, 14, 32, 47), " CHEKSUM:&H" + std::string(c.checksum) + " ");
    EXPECT_TRUE(ColoursAre(*done, 14, 33, 46, 14, 0));
    EXPECT_EQ(Cells(*done, 10, 24, 55), " SAUVEGARDE DU FICHIER DUMP.BIN ");
    EXPECT_TRUE(ColoursAre(*done, 10, 24, 55, 13, 1));
    // Row 12 held the dots and the typed name; it must be blank again by now.
    EXPECT_EQ(Cells(*done, 12, 1, 80), std::string(80, ' '));
    // The label fills columns 3 to 16, so the type name ends at 16 plus its length: column 21 for
    // "27C64", 22 for "27C128".
    EXPECT_EQ(Cells(*done, 5, 3, 16 + static_cast<int>(c.typeName.size())),
              "TYPE D'EPROM: " + std::string(c.typeName));
    EXPECT_TRUE(ColoursAre(*done, 5, 3, 16, 10, 0));
    EXPECT_EQ(Cells(*done, 22, 29, 50), "APPUYER sur une TOUCHE");
    // The screen is cleared after the key.
    EXPECT_EQ(s.Row(10), std::string(80, ' '));
  }
}

TEST(ReadDevice, EpromProgressCountsTheBlocksInTheTransferLine) {
  Scenario s(WithEproms(EpromType::k27C128));
  s.Start();
  s.files().Put("DUMP.BIN", "old contents");
  // The disk fills up while block 6 is written.
  s.files().diskFullAfter = 5 * 256;
  s.keys().Type("DUMP\r");
  try {
    ReadDevice(s.program(), Kind(1));
    FAIL() << "the full disk went unnoticed";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kDiskFull);
  }
  // The counter already reads 6 although block 6 never got to the disk, so it is drawn before the
  // block is written.
  EXPECT_EQ(Cells(s.screen(), 14, 29, 50), " TRANSFERT    6 / 64  ");
  EXPECT_EQ(s.files().Get("DUMP.BIN"), "old contents");
  EXPECT_EQ(s.files().Files().size(), 1u);
}

TEST(ReadDevice, EpromProgressReachesTheLastBlock) {
  // The board's answers are scripted on the line: "L", "1", type 27C128 and 63
  // of its 64 blocks, so the reading stays waiting for the last one.
  Scenario s;
  s.Start();
  // With the line cut the simulated board takes no part, and only the injected bytes arrive.
  s.line().cut = true;
  s.line().Inject("L12" + std::string(63 * 256, '\x55'));
  s.keys().Type("DUMP\r");
  // The exception ends a wait that nothing could end, which leaves the screen as it was in the
  // middle of the reading.
  EXPECT_THROW(ReadDevice(s.program(), Kind(1)), test::WaitNeverEnds);
  // 63 blocks have arrived and 64 is shown: the counter names the block being awaited, not the
  // last one received.
  EXPECT_EQ(Cells(s.screen(), 14, 30, 49), "TRANSFERT   64 / 64 ");
  EXPECT_FALSE(s.files().Has("DUMP.BIN"));
}

sim::BoardConfig WithMach(int model, std::vector<std::uint8_t> mach) {
  sim::BoardConfig config;
  config.model = model;
  config.mach = std::move(mach);
  return config;
}

TEST(ReadDevice, MachOnA130BoardAllZero) {
  Scenario s(WithMach(130, sim::ZeroMach()));
  s.Start();
  s.keys().Type("zero\r ");
  ReadDevice(s.program(), Kind(3));
  EXPECT_EQ(s.board().Received(), "LM");
  std::string expected = "ZEV130 N";
  // The explicit length keeps the zero byte, at which a plain literal would end.
  for (int i = 0; i < 4392; ++i) expected += std::string("\xF0\x00", 2);
  // The filling brings the file to 9008 bytes: 8 of header, 2 x 4392 of data and 216 of 0xFF.
  expected += std::string(216, '\xFF');
  ASSERT_TRUE(s.files().Has("ZERO.MAC"));
  EXPECT_EQ(s.files().Get("ZERO.MAC"), expected);
}

// Each value takes two bytes. The second is the value read at that position; the first holds the
// value from the mirrored position in its low half and the complement of that in its high half.
// Position 0 reads 3 and its mirror 71 reads 4, so the pair is 0xB4 0x03; at position 71, 142
// bytes further on, it is 0xC3 0x04.
TEST(ReadDevice, MachOnA130BoardIsMirroredAndComplemented) {
  Scenario s(WithMach(130, sim::PatternMach()));
  s.Start();
  s.program().machProtection = MachProtection::kSet;  // a 130 file is always flagged N
  s.keys().Type("abc\r ");
  ReadDevice(s.program(), Kind(3));

  ASSERT_TRUE(s.files().Has("ABC.MAC"));
  const std::string& file = s.files().Get("ABC.MAC");
  ASSERT_EQ(file.size(), 9008u);
  EXPECT_EQ(file, test::Mac130File(sim::PatternMach()));
  // By hand: row 0 reads 3 at position 0 and (7 * 71 + 3) mod 16 = 4 at 71.
  EXPECT_EQ(file.substr(8, 2), "\xB4\x03");
  EXPECT_EQ(file.substr(8 + 142, 2), "\xC3\x04");

  const TextScreen* done = s.ScreenWith(22, "APPUYER");
  ASSERT_NE(done, nullptr);
  // 4392 values (7 i + 3) mod 16: 274 periods of 120 and 3+10+1+8+15+6+13+4 = 32940 = 0x80AC.
  EXPECT_EQ(Cells(*done, 18, 32, 47), " CHEKSUM:&H80AC ");
  EXPECT_TRUE(ColoursAre(*done, 18, 33, 46, 14, 0));
  // The name question and the transfer line are gone when the closing text stands.
  EXPECT_EQ(Cells(*done, 10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(*done, 14, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(*done, 11, 8, 70),
            " Création d'un fichier pour programmer le MACH en mode autonome");
  EXPECT_TRUE(ColoursAre(*done, 11, 8, 70, 15, 0));
  EXPECT_EQ(Cells(*done, 13, 8, 69),
            "     Ce fichier ABC.MAC est à mettre dans l'eprom EPR1(MASTER)");
  // Colour 13 covers just the file name, here the seven columns of "ABC.MAC"; a name of another
  // length would move both ranges.
  EXPECT_TRUE(ColoursAre(*done, 13, 24, 30, 13, 0));
  EXPECT_TRUE(ColoursAre(*done, 13, 31, 69, 15, 0));
  EXPECT_EQ(Cells(*done, 15, 15, 64), " AVANT DE PROGRAMMER UN MACH 130 en MODE AUTONOME ");
  // Not cleared afterwards: the menu redraws.
  EXPECT_EQ(Cells(s.screen(), 15, 15, 64), " AVANT DE PROGRAMMER UN MACH 130 en MODE AUTONOME ");

  const TextScreen& naming = s.ScreensAtKeys().at(0);
  EXPECT_EQ(Cells(naming, 2, 1, 78), Banner(" LECTURE MACH130 ", 47));
  EXPECT_EQ(Cells(naming, 10, 20, 58), " TITRE du FICHIER (.MAC) à sauvegarder:");
}

// This layout packs each value into one byte, the mirrored value in the high half and the value
// read in the low half, with no complement. Values 3 at position 0 and 4 at position 71 therefore
// give 0x43 and 0x34. The flag is the eighth character of the header and follows the protection
// setting.
TEST(ReadDevice, MachOnA131BoardCarriesTheProtectionFlag) {
  struct Case {
    MachProtection protection;
    char flag;
  };
  for (const Case& c : {Case{MachProtection::kSet, 'O'}, Case{MachProtection::kClear, 'N'}}) {
    SCOPED_TRACE(c.flag);
    Scenario s(WithMach(131, sim::PatternMach()));
    s.Start();
    // The layout depends on the model found at the start, so a wrong one is caught here before the
    // file is compared.
    ASSERT_EQ(s.program().boardModel, BoardModel::k131);
    s.program().machProtection = c.protection;
    s.keys().Type("M131\r ");
    ReadDevice(s.program(), Kind(3));

    ASSERT_TRUE(s.files().Has("M131.MAC"));
    const std::string& file = s.files().Get("M131.MAC");
    ASSERT_EQ(file.size(), 8192u);
    EXPECT_EQ(file.substr(0, 8), std::string("ZEV131 ") + c.flag);
    EXPECT_EQ(file, test::Mac131File(sim::PatternMach(), c.flag));
    // By hand: row 0 programs 4 and reads 3 at position 0, the reverse at 71.
    EXPECT_EQ(file[8], '\x43');
    EXPECT_EQ(file[8 + 71], '\x34');
    // The data ends at 8 + 4392 = 4400; zeros fill the rest up to 8192.
    EXPECT_EQ(file.substr(4400), std::string(3792, '\0'));
  }
}

// Without complements a blank device gives nothing but zeros behind the header: 4392 of data and
// 3792 of filling make 8184.
TEST(ReadDevice, MachOnA131BoardAllZero) {
  Scenario s(WithMach(131, sim::ZeroMach()));
  s.Start();
  s.keys().Type("zero\r ");
  ReadDevice(s.program(), Kind(3));
  ASSERT_TRUE(s.files().Has("ZERO.MAC"));
  EXPECT_EQ(s.files().Get("ZERO.MAC"), "ZEV131 N" + std::string(8184, '\0'));
}

// The MACH counter shows the index of the last value received, counted from 0: 99 after 100
// values. The EPROM counter differs, as it starts at 1 and names the block awaited.
TEST(ReadDevice, MachProgressCountsFromZero) {
  // "L", "M" and the first 100 values; the reading waits for the 101st.
  Scenario s;
  s.Start();
  s.line().cut = true;
  s.line().Inject("LM" + std::string(100, '\x05'));
  s.keys().Type("M\r");
  EXPECT_THROW(ReadDevice(s.program(), Kind(3)), test::WaitNeverEnds);
  EXPECT_EQ(Cells(s.screen(), 14, 28, 50), "TRANSFERT      99/4392 ");
  EXPECT_EQ(Cells(s.screen(), 12, 32, 46), "ATTENTE REPONSE");
}

// All 4392 values are in, yet no file exists: it appears only once the checksum has come too.
TEST(ReadDevice, MachProgressEndsAt4391) {
  Scenario s;
  s.Start();
  s.line().cut = true;
  s.line().Inject("LM" + std::string(4392, '\x05'));
  s.keys().Type("M\r");
  // Waits for the checksum, the transfer line still standing.
  EXPECT_THROW(ReadDevice(s.program(), Kind(3)), test::WaitNeverEnds);
  EXPECT_EQ(Cells(s.screen(), 14, 28, 50), "TRANSFERT    4391/4392 ");
  EXPECT_FALSE(s.files().Has("M.MAC"));
}

TEST(ReadDevice, NamesAreCutToEightAndUpperCased) {
  struct Case {
    int kind;
    std::string_view typed;
    std::string_view file;
  };
  const Case kCases[] = {
      {1, "ABCDEFGHIJ\r", "ABCDEFGH.BIN"},
      {3, "abc\r", "ABC.MAC"},
      {2, "A.B\r", "A.B.BIN"},
      {1, "  bin,extra\r", "BIN.BIN"},
      // Typed é (code page 437 0x82), saved under a UTF-8 name.
      {1, "\x82t\x82\r", "\xC3\xA9T\xC3\xA9.BIN"},
      {3, "\x82t\x82\r", "\xC3\xA9T\xC3\xA9.MAC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file));
    Scenario s(WithEproms(EpromType::k27C64));
    s.Start();
    s.keys().Type(c.typed);
    // Answers the prompt that closes the reading.
    s.keys().Type(" ");
    ReadDevice(s.program(), Kind(c.kind));
    EXPECT_TRUE(s.files().Has(std::string(c.file)));
    EXPECT_EQ(s.files().Files().size(), 1u);
  }
}

// Old files of the name the operator types; a reading that does not finish
// must leave them as they were.
void PutOldFiles(Scenario& s) {
  // Both extensions are present, so the one name OLD serves the EPROM and the MACH cases alike.
  s.files().Put("OLD.BIN", "old eprom");
  s.files().Put("OLD.MAC", "old mach");
}

void ExpectOldFilesIntact(Scenario& s) {
  // The count also catches a file added under some other name.
  EXPECT_EQ(s.files().Files().size(), 2u);
  EXPECT_EQ(s.files().Get("OLD.BIN"), "old eprom");
  EXPECT_EQ(s.files().Get("OLD.MAC"), "old mach");
}

// Four ways to an empty name: Enter alone, blanks only, Escape after some letters, and a comma in
// front. The name is settled before the board is addressed, so nothing is sent, and no prompt
// follows that would need a key.
TEST(ReadDevice, AnEmptyNameDoesNothing) {
  for (std::string_view keys : {"\r", "  \r", "ab\x1B", ",x\r"}) {
    SCOPED_TRACE(std::string(keys));
    Scenario s(WithEproms(EpromType::k27C64));
    s.Start();
    PutOldFiles(s);
    s.keys().Type(keys);
    ReadDevice(s.program(), Kind(1));
    EXPECT_EQ(s.board().Received(), "");
    ExpectOldFilesIntact(s);
    EXPECT_EQ(s.keys().KeysLeft(), 0u);
  }
}

// Readings that end in a message and a key wait, back to the menu.
struct Refusal {
  const char* what;
  int kind;
  // Changes the configuration before the scenario is built from it.
  std::function<void(sim::BoardConfig&)> board;
  // Runs after the start, so that the opening exchange with the board is not disturbed.
  std::function<void(Scenario&)> line;
  std::string_view keys;  // after the name
  std::string_view message;
  // Whether the error beep is expected: faults found in the board's answers sound it, an
  // interruption by the operator does not.
  bool beep;
};

constexpr std::string_view kInterrupted = "DEMANDE D'INTERRUPTION";

TEST(ReadDevice, RefusedOrAbandonedReadingsLeaveTheDirectoryAsItWas) {
  // The generic parameter lets this one lambda fill both the board and the line slot.
  const auto none = [](auto&) {};
  // The bytes are captured by copy, since the returned function runs long after this call has
  // ended. When "L" is dropped the program waits for an answer until "k" interrupts it; the blank
  // behind it then answers the prompt.
  const auto drop = [](std::string bytes) {
    return [bytes](Scenario& s) { s.line().dropped = bytes; };
  };
  const Refusal kCases[] = {
      {"no answer to L", 1, none, drop("L"), "k ", kInterrupted, false},
      {"no answer to the socket", 2, none, drop("2"), "k ", kInterrupted, false},
      {"no type character", 1, [](auto& b) { b.faults.silentAfter = "L1"; }, none, "k ",
       kInterrupted, false},
      {"switches wrong", 1, [](auto& b) { b.switchWrong = true; }, none, " ",
       " ** ERREUR POSITION INTERRUPTEUR ** ", true},
      {"empty socket", 2, [](auto& b) { b.epr2 = {}; }, none, " ",
       " ** ERREUR POSITION INTERRUPTEUR ** ", true},
      {"type 4", 1, [](auto& b) { b.faults.typeCharacter = '4'; }, none, " ",
       " ** TYPE D'EPROM INCONNU ** ", true},
      {"type A", 2, [](auto& b) { b.faults.typeCharacter = 'A'; }, none, " ",
       " ** TYPE D'EPROM INCONNU ** ", true},
      {"MACH: no answer to L", 3, none, drop("L"), "k ", kInterrupted, false},
      {"MACH: no answer to M", 3, none, drop("M"), "k ", kInterrupted, false},
      {"MACH: key among the values", 3, none,
       [](Scenario& s) {
         s.line().cut = true;
         s.line().Inject("LM" + std::string(10, '\x05'));
       },
       "k ", kInterrupted, false},
      {"MACH: value 16", 3, [](auto& b) { b.faults.machOutOfRangeValue = 16; }, none, " ",
       " ** VALEUR MACH INCORRECTE ** ", true},
  };
  for (const Refusal& c : kCases) {
    SCOPED_TRACE(c.what);
    sim::BoardConfig config = WithEproms(EpromType::k27C128);
    c.board(config);
    Scenario s(config);
    s.Start();
    // Must come after Start and before the reading, which is the exchange the fault is meant for.
    c.line(s);
    PutOldFiles(s);
    s.keys().Type("OLD\r");
    s.keys().Type(c.keys);
    ReadDevice(s.program(), Kind(c.kind));

    ExpectOldFilesIntact(s);
    EXPECT_EQ(s.keys().KeysLeft(), 0u);
    EXPECT_EQ(test::Played(s.Tones(), test::ErrorBeepTones()), c.beep);
    // The last key read is the one that answers the prompt, so this is the screen the operator is
    // left with.
    const TextScreen& atKey = s.ScreensAtKeys().back();
    EXPECT_NE(Cells(atKey, 12, 1, 80).find(c.message), std::string::npos);
    // Only an interruption adds the advice to check things from row 14 on.
    if (c.message == kInterrupted) {
      EXPECT_EQ(Cells(atKey, 14, 8, 19), "VERIFIER LES");
    }
    EXPECT_EQ(Cells(atKey, 22, 29, 50), "APPUYER sur une TOUCHE");
  }
}

// However a reading ends early, its unfinished file is gone by the time the
// prompt waits: the operator may leave it standing for long.
TEST(ReadDevice, AReadingThatEndsEarlyLeavesNoTemporaryWhileItsPromptWaits) {
  const Refusal kCases[] = {
      {"MACH: value 16", 3, [](auto& b) { b.faults.machOutOfRangeValue = 16; }, [](Scenario&) {},
       " ", " ** VALEUR MACH INCORRECTE ** ", true},
      {"MACH: key among the values", 3, [](auto&) {},
       [](Scenario& s) {
         s.line().cut = true;
         s.line().Inject("LM" + std::string(10, '\x05'));
       },
       "k ", kInterrupted, false},
      {"EPROM: switches wrong", 1, [](auto& b) { b.switchWrong = true; }, [](Scenario&) {}, " ",
       " ** ERREUR POSITION INTERRUPTEUR ** ", true},
  };
  for (const Refusal& c : kCases) {
    SCOPED_TRACE(c.what);
    sim::BoardConfig config = WithEproms(EpromType::k27C128);
    c.board(config);
    Scenario s(config);
    s.Start();
    c.line(s);
    s.keys().Type("GONE\r");
    s.keys().Type(c.keys);
    std::vector<int> openAtKeys;
    // The scenario's own hook is kept and called first; replacing it outright would stop the
    // recording of the screens that are looked up below.
    const auto recordScreen = s.keys().onKeyRead;
    s.keys().onKeyRead = [&] {
      recordScreen();
      openAtKeys.push_back(s.files().OpenWrites());
    };
    ReadDevice(s.program(), Kind(c.kind));
    // Equal lengths make the two lists run in step, so one index gives the screen and the open
    // files at the same key.
    ASSERT_EQ(s.ScreensAtKeys().size(), openAtKeys.size());
    const std::size_t prompt = openAtKeys.size() - 1;
    EXPECT_EQ(Cells(s.ScreensAtKeys()[prompt], 22, 29, 50), "APPUYER sur une TOUCHE");
    EXPECT_EQ(openAtKeys[prompt], 0);
    EXPECT_TRUE(s.files().Files().empty());
  }
}

// A line that flips one bit: the board's checksum is that of the device, the
// data's own is one less. Pattern byte 2000 is (7 x 2000 + 3) mod 256 = 179
// for an EPROM, 14003 mod 16 = 3 for the MACH: both odd, both lose 1.
struct Noisy {
  const char* what;
  int kind;
  sim::BoardConfig board;
  std::string_view file;
  std::string_view sums;  // on row 21, from column 12
  std::string kept;       // the file an O keeps: the bytes as received
};

// Builds each expected file from the same flipped bit the board's fault produces: 179 becomes 178
// in the EPROM, 3 becomes 2 in the MACH. The MACH values go through the file layout after the
// flip, so its mirrored and complemented copies carry the error as well.
std::vector<Noisy> NoisyReadings() {
  sim::BoardConfig eprom = WithEproms(EpromType::k27C64);
  eprom.faults.noisyReadingByte = 2000;
  std::string epromReceived = eprom.epr1.contents;
  epromReceived[2000] = static_cast<char>(epromReceived[2000] ^ 1);
  sim::BoardConfig mach = WithMach(130, sim::PatternMach());
  mach.faults.noisyReadingByte = 2000;
  std::vector<std::uint8_t> machReceived = sim::PatternMach();
  machReceived[2000] ^= 1;
  return {
      {"EPROM", 1, eprom, "OLD.BIN", " CHEKSUM CARTE:&HF000  CHEKSUM DES DONNEES RECUES:&HEFFF ",
       epromReceived},
      {"MACH", 3, mach, "OLD.MAC", " CHEKSUM CARTE:&H80AC  CHEKSUM DES DONNEES RECUES:&H80AB ",
       test::Mac130File(machReceived)},
  };
}

// The screen at the reading's own prompt, as a clean line gives it.
TextScreen CleanPromptScreen(const Noisy& c) {
  sim::BoardConfig config = c.board;
  // Board, old files and name stay the same and only the noise is removed, so any difference
  // between the two screens comes from the noisy path.
  config.faults.noisyReadingByte.reset();
  Scenario s(config);
  s.Start();
  PutOldFiles(s);
  s.keys().Type("OLD\r ");
  ReadDevice(s.program(), Kind(c.kind));
  return s.ScreensAtKeys().back();
}

// The question reads three keys, "x", "F" and the answer, and must look the same at each. Keeping
// the file goes on to the normal prompt and so needs one more key; refusing returns at once.
TEST(ReadDevice, ANoisyReadingShowsBothSumsAndAsksWhetherToKeepTheFile) {
  for (const Noisy& c : NoisyReadings()) {
    const TextScreen clean = CleanPromptScreen(c);
    for (const std::string_view answer : {"o", "O", "n", "N", "\x1B"}) {
      SCOPED_TRACE(std::string(c.what) + " answered " + std::string(answer));
      const bool keep = answer == "o" || answer == "O";
      Scenario s(c.board);
      s.Start();
      PutOldFiles(s);
      // Keys other than the answers leave the question standing.
      s.keys().Type("OLD\rxF");
      s.keys().Type(answer);
      if (keep) s.keys().Type(" ");
      ReadDevice(s.program(), Kind(c.kind));

      EXPECT_EQ(s.keys().KeysLeft(), 0u);
      EXPECT_TRUE(test::Played(s.Tones(), test::ErrorBeepTones()));
      // Counted from the end: the three screens of the question, and after a kept file the
      // prompt's as well.
      const std::size_t question = s.ScreensAtKeys().size() - (keep ? 4 : 3);
      for (std::size_t i = question; i < question + 3; ++i) {
        const TextScreen& asking = s.ScreensAtKeys()[i];
        EXPECT_EQ(Cells(asking, 21, 12, 68), c.sums);
        EXPECT_TRUE(ColoursAre(asking, 21, 12, 68, 14, 4));
        EXPECT_EQ(Cells(asking, 21, 1, 11), std::string(11, ' '));
        EXPECT_EQ(Cells(asking, 22, 25, 54), " CONSERVER LE FICHIER ? (O/N) ");
        EXPECT_TRUE(ColoursAre(asking, 22, 25, 54, 12, 0));
      }
      if (keep) {
        // The reading as a clean line ends it, the board's checksum shown.
        const TextScreen& prompt = s.ScreensAtKeys().back();
        // The dump compares the screens as a whole; the loop then checks them cell by cell and
        // stops at the first difference.
        EXPECT_EQ(prompt.Dump(), clean.Dump());
        for (int row = 1; row <= TextScreen::kRows; ++row) {
          for (int col = 1; col <= TextScreen::kCols; ++col) {
            ASSERT_TRUE(prompt.At(row, col) == clean.At(row, col))
                << "row " << row << " column " << col;
          }
        }
        // The file holds the bytes as received, the flipped bit included; nothing is read again or
        // corrected.
        EXPECT_EQ(s.files().Get(std::string(c.file)), c.kept);
        EXPECT_EQ(s.files().Files().size(), 2u);
      } else {
        ExpectOldFilesIntact(s);
        // Refusing must also give up the unfinished file, not just leave the old one alone.
        EXPECT_EQ(s.files().OpenWrites(), 0);
      }
    }
  }
}

// A key while data or a checksum is awaited ends the program.
struct Ending {
  const char* what;
  int kind;
  std::function<void(sim::BoardConfig&)> board;
  // Runs after the name has been queued, so its "k" comes behind the name's Enter.
  std::function<void(Scenario&)> then;
};

TEST(ReadDevice, AKeyWhileDataIsAwaitedEndsTheProgramAndKeepsTheOldFile) {
  const auto none = [](auto&) {};
  // Scripts the board's answers up to the awaited point and leaves the line silent there, so that
  // "k" is what ends the wait.
  const auto answers = [](std::string bytes) {
    return [bytes](Scenario& s) {
      s.line().cut = true;
      s.line().Inject(bytes);
      s.keys().Type("k");
    };
  };
  // The scripted answers stop at different points: "L11" is the two echoes and type 27C64 without
  // data, while 32 x 256 bytes are that whole EPROM and 4392 values the whole MACH, each lacking
  // only the checksum. A key among the MACH values is not listed, as it returns to the menu
  // instead.
  const Ending kCases[] = {
      {"before the first block", 1, none, answers("L11")},
      {"among the blocks", 1,
       [](auto& b) {
         b.baud = 9600;  // 32768 bytes take about 38 s
         b.epr1 = sim::PatternEprom(EpromType::k27C256);
       },
       [](Scenario& s) { s.keys().PressAt(s.clock().Now() + 2 * kMicrosPerSecond, "k"); }},
      {"EPROM checksum", 2, none, answers("L21" + std::string(32 * 256, '\x11'))},
      {"MACH checksum", 3, none, answers("LM" + std::string(4392, '\x05'))},
  };
  for (const Ending& c : kCases) {
    SCOPED_TRACE(c.what);
    sim::BoardConfig config;
    c.board(config);
    Scenario s(config);
    s.Start();
    PutOldFiles(s);
    s.keys().Type("OLD\r");
    c.then(s);
    // The exit arrives as an exception with status 0, so it counts as a normal end and not as a
    // failure.
    try {
      ReadDevice(s.program(), Kind(c.kind));
      FAIL() << "the program went on";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.Status(), 0);
    }
    ExpectOldFilesIntact(s);
    EXPECT_EQ(s.keys().KeysLeft(), 0u);
    // The banner, title and transfer rows are blank because the screen is cleared before the
    // program ends.
    for (int row : {2, 10, 14}) EXPECT_EQ(s.Row(row), std::string(80, ' ')) << "row " << row;
  }
}

TEST(ReadDevice, NamesTheDirectoryCannotTakeAreRefusedBeforeAnythingIsSent) {
  // A slash reaches outside the directory; a leading dot makes a file the
  // picker never lists ("." gives "..BIN", ".." gives "...BIN").
  struct Case {
    int kind;
    std::string_view typed;
  };
  const Case kCases[] = {
      {1, "../x\r"}, {1, ".\r"}, {2, "..\r"}, {2, ".hidden\r"}, {3, "a/b\r"}, {3, ".\r"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed));
    Scenario s(WithEproms(EpromType::k27C64));
    s.Start();
    s.keys().Type(c.typed);
    try {
      ReadDevice(s.program(), Kind(c.kind));
      ADD_FAILURE() << "the name was taken";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.Number(), ErrorNumber::kBadFileName);
    }
    // The name is refused before the first "L", so a bad one costs no transfer.
    EXPECT_EQ(s.board().Received(), "");
    EXPECT_TRUE(s.files().Files().empty());
  }
}

TEST(ReadDevice, TheErrorHandlerReportsABadNameFromTheMenu) {
  for (std::string_view typed : {"A/B", ".", ".."}) {
    SCOPED_TRACE(std::string(typed));
    Scenario s(WithEproms(EpromType::k27C64));
    Operations ops;
    ops.readDevice = ReadDevice;
    // The keys in order: "1" picks EPROM 1 in the menu, the name ends with Enter, the blank
    // answers the error message and Q quits. That Q is still obeyed shows the program went back to
    // its menu after the failure.
    s.keys().Type("1" + std::string(typed) + "\r Q");
    EXPECT_EQ(s.Run("", ops), 0);
    EXPECT_NE(s.ScreenWith(12, " NOM DE FICHIER INCORRECT  ERR: 64 "), nullptr);
    // The whole program runs here, its start included, so only the reading command is looked for,
    // not a line without any traffic.
    EXPECT_EQ(s.board().Received().find('L'), std::string::npos);
    EXPECT_TRUE(s.files().Files().empty());
  }
}

}  // namespace
}  // namespace zev
