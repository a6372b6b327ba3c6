// zevctl against zevboard, both models: every command to success and to its
// main failure, the exit statuses, the result lines, JSON and the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_bench.h"

namespace zev::e2e {
namespace {

// zevboard's patterned MACH: value i = (7 i + 3) mod 16. A period of 16 sums
// to 120; 4392 = 274 x 16 + 8, and the first 8 values sum to 60: 32940 = 80AC.
constexpr const char* kMachPatternSum = "80AC";
// 128 periods of a permutation of 0..255: 128 x 32640 = 0x3FC000.
constexpr const char* kEpromPatternSum = "C000";

// Each test runs on a fixture of its own, whose bench is built for the model given as the
// parameter, 130 or 131. Expected texts that name the model are put together from Model(), so one
// body serves both boards.
class Zevctl : public testing::TestWithParam<int> {
 protected:
  int Model() const { return GetParam(); }
  // Chooses between the two instantiated values only; a third model in the suite would be taken
  // for a 130 wherever this decides.
  bool Is131() const { return GetParam() == 131; }
  std::string Identity() const { return "ZEV" + std::to_string(GetParam()) + " V2.00"; }
  Bench bench{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Boards, Zevctl, testing::Values(130, 131), ModelName);

// A refusal is told twice: standard output gets the result line with its failure word and no port,
// standard error gets the same message after the port. Success leaves standard error empty.
TEST_P(Zevctl, IdentifiesTheBoardAndRefusesAWrongSwitch) {
  const std::string right = bench.Board();
  const CtlResult ok = bench.Run({"-p", right, "identify"});
  ASSERT_TRUE(Ended(ok, 0));
  EXPECT_EQ(ok.out, Identity() + ": model " + std::to_string(Model()) + ", switches right\n");
  EXPECT_EQ(ok.err, "");

  const std::string wrong = bench.Board({"--switch-wrong"});
  const CtlResult refused = bench.Run({"-p", wrong, "identify"});
  ASSERT_TRUE(Ended(refused, 5));
  EXPECT_EQ(refused.out,
            "failed wrong_switch: switch: the board's switches are in a wrong position\n");
  EXPECT_EQ(refused.err, wrong + ": switch: the board's switches are in a wrong position\n");
}

// An EPROM read into each format, then programmed from it into a blank
// EPR2 and read back raw: every format carries the same bytes.
TEST_P(Zevctl, ReadsAndProgramsAnEpromThroughEveryFormat) {
  const std::string pattern = PatternEprom(32768);
  for (const char* name : {"E.BIN", "E.HEX", "E.S19", "e.srec"}) {
    SCOPED_TRACE(name);
    // A new board for each format, because programming needs a blank EPR2 and the pass before has
    // filled its own.
    const std::string port = bench.Board({"--epr1", "27C256:pattern", "--epr2", "27C256:blank"});
    const CtlResult read = bench.Run({"-q", "-p", port, "read", "epr1", name});
    ASSERT_TRUE(Ended(read, 0));
    EXPECT_EQ(read.out,
              "EPR1 read: 27C256, 32768 bytes, checksum " + std::string(kEpromPatternSum) + "\n");
    // The file just written by the read is the input here, so writer and reader of a format are
    // checked against each other. An error common to both would cancel out, which is why the raw
    // file and a HEX record are compared with fixed bytes after the loop.
    const CtlResult program = bench.Run({"-q", "-p", port, "program", "epr2", name});
    ASSERT_TRUE(Ended(program, 0));
    EXPECT_EQ(program.out, "EPR2 programmed: 27C256, 32768 bytes, checksum C000\n");
    ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "read", "epr2", "back.bin"}), 0));
    EXPECT_TRUE(SameBytes(bench.work.Read("back.bin"), pattern));
  }
  EXPECT_TRUE(SameBytes(bench.work.Read("E.BIN"), pattern));
  // The first record is 44 characters: colon, 2 for the length, 4 for the address, 2 for the type,
  // 32 for 16 data bytes, 2 for the checksum, and the newline. The data sum to 7 x 120 + 16 x 3 =
  // 888 = 0x378; with the length 0x10 that is 0x388, and the two's complement of 0x88 is 0x78.
  EXPECT_EQ(bench.work.Read("E.HEX")->substr(0, 44),
            ":10000000030A11181F262D343B424950575E656C78\n");
}

TEST_P(Zevctl, BlankChecksEachDevice) {
  // One board can serve all three cases, since a blank check changes no device.
  const std::string port =
      bench.Board({"--epr1", "27C64:pattern", "--epr2", "27C256:blank", "--mach", "pattern"});
  struct Case {
    const char* device;
    int status;
    std::string out;
    std::string err;
  };
  // The pattern's first byte is 03, not FF, so the EPROM check names address 0000. For the MACH
  // the message gives no position.
  const Case kCases[] = {
      {"epr1", 1, "failed not_blank: blank check: not blank, programmed at 0000\n",
       port + ": blank check: not blank, programmed at 0000\n"},
      {"epr2", 0, "EPR2 blank: 27C256\n", ""},
      {"mach", 1, "failed not_blank: blank check: not blank\n",
       port + ": blank check: not blank\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    const CtlResult result = bench.Run({"-p", port, "blank", c.device});
    ASSERT_TRUE(Ended(result, c.status));
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  // A board started without options has an erased MACH, the success case that the patterned board
  // above cannot give.
  const std::string blank = bench.Board();
  const CtlResult mach = bench.Run({"-p", blank, "blank", "mach"});
  ASSERT_TRUE(Ended(mach, 0));
  EXPECT_EQ(mach.out, "MACH blank\n");
}

// Each row gets its own board, and EPR2 is read back afterwards, failed runs included: the status
// alone would not show whether a refused run had already written something.
TEST_P(Zevctl, ProgramsAnEpromOnlyWhereItMay) {
  const std::string erased(8192, '\xFF');
  // Blocks 1 and 2 of 64 bytes go before the board fails block 3.
  const std::string ones(256, '\x01');
  // The 256-byte image is four blocks. Block 3 covers bytes 128 to 191, so it and block 4 must
  // still read FF, as must the 7936 bytes past the image.
  const std::string firstTwoBlocks = std::string(128, '\x01') + erased.substr(128);
  // Twice the size of a 27C64 and erased but for one byte, so size alone cannot be the reason for
  // the refusal. Cut to 8192 bytes it is all FF, which is why the forced row also expects an
  // erased EPROM.
  std::string tooLarge(16384, '\xFF');
  tooLarge[9000] = '\x42';  // 0x2328, past a 27C64's 8192 bytes
  struct Case {
    const char* name;
    std::vector<std::string> board;
    std::string image;
    std::vector<std::string> options;
    int status;
    std::string err;    // after the port
    std::string after;  // EPR2 then; empty: not read (no EPROM)
  };
  const Case kCases[] = {
      {"blank 27C64", {"--epr2", "27C64:blank"}, ones, {}, 0, "", ones + erased.substr(256)},
      {"not blank",
       {"--epr2", "27C64:pattern"},
       ones,
       {},
       1,
       ": blank check: not blank\n",
       PatternEprom(8192)},
      {"block 3 fails",
       {"--epr2", "27C64:blank", "--fail-program-block", "3"},
       ones,
       {},
       1,
       ": programming: the board could not program block 3\n",
       firstTwoBlocks},
      {"too large",
       {"--epr2", "27C64:blank"},
       tooLarge,
       {},
       3,
       ": image: byte 2328 lies past the 27C64's 8192 bytes and is not erased (--force cuts the "
       "image)\n",
       erased},
      {"too large, forced", {"--epr2", "27C64:blank"}, tooLarge, {"--force"}, 0, "", erased},
      {"no EPROM",
       {"--epr2", "empty"},
       ones,
       {},
       5,
       ": switch: the board reports a wrong switch position or no EPROM\n",
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string port = bench.Board(c.board);
    bench.work.Write("IMAGE.BIN", c.image);
    std::vector<std::string> args = {"-q", "-p", port};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"program", "epr2", "IMAGE.BIN"});
    const CtlResult result = bench.Run(args);
    ASSERT_TRUE(Ended(result, c.status));
    // The port is known only once the board runs, so the table holds the message without it. An
    // empty entry means standard error must stay empty, not that it is unchecked.
    EXPECT_EQ(result.err, c.err.empty() ? "" : port + c.err);
    if (c.after.empty()) continue;
    ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "read", "epr2", "back.bin"}), 0));
    EXPECT_TRUE(SameBytes(bench.work.Read("back.bin"), c.after));
  }
}

// The MACH read from one board programs another, which then verifies
// against the same file; the read-back's faults are refusals of the device.
TEST_P(Zevctl, ProgramsVerifiesAndErasesTheMach) {
  // P.MAC, read here, is the input of every later program and verify step, so a failure to make it
  // ends the test.
  const std::string source = bench.Board({"--mach", "pattern"});
  const CtlResult read = bench.Run({"-q", "-p", source, "read", "mach", "P.MAC"});
  ASSERT_TRUE(Ended(read, 0));
  EXPECT_EQ(read.out, "MACH read: 4392 cells, ZEV" + std::to_string(Model()) +
                          " layout, checksum " + kMachPatternSum + "\n");
  const std::optional<std::string> image = bench.work.Read("P.MAC");
  ASSERT_TRUE(image.has_value());
  // The file size differs between the models although both hold 4392 cells; the header's first
  // eight bytes name the model.
  EXPECT_EQ(image->size(), Is131() ? 8192u : 9008u);
  EXPECT_EQ(image->substr(0, 8), "ZEV" + std::to_string(Model()) + " N");

  // All zero is not blank, yet programming succeeds: unlike EPR2, the MACH need not be erased by
  // the caller first. The same board is then verified, erased and blank checked, so the order of
  // these steps matters.
  const std::string target = bench.Board({"--mach", "zero"});
  const CtlResult program = bench.Run({"-q", "-p", target, "program", "mach", "P.MAC"});
  ASSERT_TRUE(Ended(program, 0));
  EXPECT_EQ(program.out, "MACH programmed: 4392 cells, verified, checksum " +
                             std::string(kMachPatternSum) + "\n");
  const CtlResult verify = bench.Run({"-q", "-p", target, "verify", "mach", "P.MAC"});
  ASSERT_TRUE(Ended(verify, 0));
  EXPECT_EQ(verify.out, "MACH verified: 4392 cells as the image, checksum " +
                            std::string(kMachPatternSum) + "\n");

  // Value 1207 of the pattern is (7 x 1207 + 3) mod 16 = 8452 mod 16 = 4; the fault adds 1.
  const std::string wrongCell =
      bench.Board({"--mach", "pattern", "--wrong-verify-position", "1207"});
  const CtlResult mismatch = bench.Run({"-q", "-p", wrongCell, "verify", "mach", "P.MAC"});
  ASSERT_TRUE(Ended(mismatch, 1));
  EXPECT_EQ(mismatch.err, wrongCell + ": verification: cell 1207 is 5, expected 4\n");
  // The image sums to 80AC and this board reports one more, 80AD.
  const std::string wrongSum = bench.Board({"--wrong-final-checksum"});
  const CtlResult sum = bench.Run({"-q", "-p", wrongSum, "program", "mach", "P.MAC"});
  ASSERT_TRUE(Ended(sum, 1));
  EXPECT_EQ(sum.err, wrongSum + ": final checksum: the board reports 80AD, not the image's sum\n");

  const CtlResult erase = bench.Run({"-q", "-p", target, "erase", "mach"});
  ASSERT_TRUE(Ended(erase, 0));
  EXPECT_EQ(erase.out, "MACH erased\n");
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", target, "blank", "mach"}), 0));
  // Four failures are enough to use up the attempts at one erase, so the command gives up with
  // status 1.
  const std::string stuck = bench.Board({"--erase-command-failures", "4"});
  const CtlResult notErased = bench.Run({"-q", "-p", stuck, "erase", "mach"});
  ASSERT_TRUE(Ended(notErased, 1));
  EXPECT_EQ(notErased.err, stuck + ": erase: every erase attempt failed\n");
}

// A .MAC of the other model never reaches the board.
TEST_P(Zevctl, RefusesAnImageOfTheOtherModel) {
  // The second bench has its own working directory and boards, so the file has to be carried over
  // to this one before zevctl can open it.
  Bench other(Is131() ? 130 : 131);
  const std::string source = other.Board({"--mach", "pattern"});
  ASSERT_TRUE(Ended(other.Run({"-q", "-p", source, "read", "mach", "OTHER.MAC"}), 0));
  bench.work.Write("OTHER.MAC", *other.work.Read("OTHER.MAC"));
  const std::string port = bench.Board({"--mach", "zero"});
  const CtlResult result = bench.Run({"-q", "-p", port, "program", "mach", "OTHER.MAC"});
  ASSERT_TRUE(Ended(result, 5));
  EXPECT_EQ(result.err, port + ": image: the .MAC file is not an image for a ZEV" +
                            std::to_string(Model()) + " board\n");
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "blank", "mach"}), 1));  // still all zero
}

TEST_P(Zevctl, VerifiesAnEpromAgainstItsImage) {
  // Verifying leaves the EPROM as it was, so both runs can use one board.
  const std::string port = bench.Board({"--epr1", "27C64:pattern"});
  std::string image = PatternEprom(8192);
  bench.work.Write("SAME.BIN", image);
  const CtlResult same = bench.Run({"-q", "-p", port, "verify", "epr1", "SAME.BIN"});
  ASSERT_TRUE(Ended(same, 0));
  // 32 periods of 32640: 0xFF000.
  EXPECT_EQ(same.out, "EPR1 verified: 27C64, 8192 bytes as the image, checksum F000\n");
  image[0x1234] = '\x00';  // the EPROM holds (7 x 4660 + 3) mod 256 = 32623 mod 256 = 0x6F there
  bench.work.Write("OTHER.BIN", image);
  const CtlResult other = bench.Run({"-q", "-p", port, "verify", "epr1", "OTHER.BIN"});
  ASSERT_TRUE(Ended(other, 1));
  // The byte's address and values are in hexadecimal, whereas the MACH message counts its cells in
  // decimal.
  EXPECT_EQ(other.err, port + ": verification: byte 1234 is 6F, expected 00\n");
}

}  // namespace
}  // namespace zev::e2e
