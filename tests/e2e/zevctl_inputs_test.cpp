// zevctl's input paths against zevboard, with files as toolchains write
// them: S-records without an end record, a format the extension does not
// name, record text in a .bin, images linked at a CPU address, and JEDEC
// files checked and programmed against the board's model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/jedec_fixtures.h"

namespace zev::e2e {
namespace {

// One S-record or Intel HEX record of the bytes, its sum worked out here.
std::string Record(char mark, const std::string& type, const std::string& fields, bool intel) {
  unsigned sum = 0;
  for (const char c : fields) sum += static_cast<unsigned char>(c);
  std::string text(1, mark);
  text += type;
  constexpr char kDigits[] = "0123456789ABCDEF";
  const auto hex = [&](unsigned byte) {
    text += kDigits[(byte >> 4) & 15];
    text += kDigits[byte & 15];
  };
  for (const char c : fields) hex(static_cast<unsigned char>(c));
  hex(intel ? (0x100 - (sum & 0xFF)) & 0xFF : ~sum & 0xFF);
  return text + "\r\n";
}

// As srecord writes S-records by default: an S0, S1 records of 32 bytes and
// an S5 count, no end record.
std::string SrecordDefault(const std::string& bytes, unsigned base) {
  std::string text = Record('S', "0", std::string("\x03\x00\x00", 3), false);
  int records = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 32, ++records) {
    const unsigned address = base + static_cast<unsigned>(at);
    const std::string data = bytes.substr(at, 32);
    std::string fields;
    fields += static_cast<char>(data.size() + 3);
    fields += static_cast<char>(address >> 8);
    fields += static_cast<char>(address & 0xFF);
    text += Record('S', "1", fields + data, false);
  }
  const std::string count = {'\x03', static_cast<char>(records >> 8),
                             static_cast<char>(records & 0xFF)};
  return text + Record('S', "5", count, false);
}

std::string IntelHex(const std::string& bytes) {
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    const std::string data = bytes.substr(at, 16);
    std::string fields;
    fields += static_cast<char>(data.size());
    fields += static_cast<char>(at >> 8);
    fields += static_cast<char>(at & 0xFF);
    fields += '\0';
    text += Record(':', "", fields + data, true);
  }
  return text + ":00000001FF\r\n";
}

class ZevctlInputs : public testing::Test {
 protected:
  Bench bench{130};
  const std::string pattern = PatternEprom(8192);
};

TEST_F(ZevctlInputs, SrecordsDefaultFormProgramsAndReadsBackEqual) {
  const std::string port = bench.Board({"--epr2", "27C64:blank"});
  bench.work.Write("fw.s19", SrecordDefault(pattern, 0));
  const CtlResult program = bench.Run({"-q", "-p", port, "program", "epr2", "fw.s19"});
  ASSERT_TRUE(Ended(program, 0));
  EXPECT_EQ(program.err, "");
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "read", "epr2", "back.bin"}), 0));
  EXPECT_TRUE(SameBytes(bench.work.Read("back.bin"), pattern));

  // Without its count as well it is read, with one warning.
  std::string cut = SrecordDefault(pattern, 0);
  cut.resize(cut.rfind("S5"));
  bench.work.Write("cut.s19", cut);
  const CtlResult verify = bench.Run({"-q", "-p", port, "verify", "epr2", "cut.s19"});
  ASSERT_TRUE(Ended(verify, 0));
  EXPECT_EQ(verify.err, "cut.s19: no end record: the file may be cut short\n");
}

// The content decides where the extension does not, and record text never
// goes to a board as its characters; a refusal comes before any port.
TEST_F(ZevctlInputs, TheFormatFromTheContentAndNoTextBurnedAsBytes) {
  const std::string port = bench.Board({"--epr2", "27C64:blank"});
  bench.work.Write("small.ihex", IntelHex(pattern));
  // Small enough that its text fits the EPROM as bytes.
  bench.work.Write("hex.bin", IntelHex(pattern.substr(0, 256)));
  bench.work.Write("notes.txt", "not an image\n");

  const std::string nowhere = (bench.work.Path() / "no-such-port").string();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case kCases[] = {
      {{"program", "epr2", "hex.bin"},
       "hex.bin looks like an Intel HEX file: name it .hex, or give -f bin to program its text "
       "as bytes"},
      {{"program", "epr2", "notes.txt"},
       "notes.txt: unknown image format (give -f bin, ihex or srec)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.back());
    for (const std::string& where : {port, nowhere}) {
      std::vector<std::string> args = {"-q", "-p", where};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const CtlResult refused = bench.Run(args);
      ASSERT_TRUE(Ended(refused, 3));
      EXPECT_EQ(refused.err, where + ": file: " + c.err + "\n");
    }
  }
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "blank", "epr2"}), 0));  // nothing burned

  const CtlResult stream =
      bench.Run({"-q", "-p", port, "verify", "epr2", "-"}, {.input = "\x01\x02"});
  ASSERT_TRUE(Ended(stream, 3));
  EXPECT_EQ(stream.err,
            port + ": file: standard input: unknown image format (give -f bin, ihex or srec)\n");

  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "program", "epr2", "small.ihex"}), 0));
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "read", "epr2", "back.bin"}), 0));
  EXPECT_TRUE(SameBytes(bench.work.Read("back.bin"), pattern));
  ASSERT_TRUE(
      Ended(bench.Run({"-q", "-p", port, "verify", "epr2", "-"}, {.input = IntelHex(pattern)}), 0));

  // Given as bytes, the text is what goes.
  const std::string other = bench.Board({"--epr2", "27C64:blank"});
  ASSERT_TRUE(Ended(bench.Run({"-q", "-f", "bin", "-p", other, "program", "epr2", "hex.bin"}), 0));
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", other, "read", "epr2", "back.bin"}), 0));
  EXPECT_EQ(bench.work.Read("back.bin")->substr(0, 9), ":10000000");
}

TEST_F(ZevctlInputs, AnImageLinkedAtACpuAddress) {
  const std::string port = bench.Board({"--epr2", "27C64:blank"});
  bench.work.Write("rom.s19", SrecordDefault(pattern, 0xE000));
  const CtlResult bare = bench.Run({"-q", "-p", port, "program", "epr2", "rom.s19"});
  ASSERT_TRUE(Ended(bare, 3));
  EXPECT_EQ(bare.err,
            port + ": file: the data spans E000-FFFF; --base 0xE000 puts it at 0000-1FFF\n");
  const CtlResult wrong =
      bench.Run({"-q", "-p", port, "program", "epr2", "rom.s19", "--base", "0xF000"});
  ASSERT_TRUE(Ended(wrong, 3));
  EXPECT_EQ(wrong.err, bare.err);

  ASSERT_TRUE(
      Ended(bench.Run({"-q", "-p", port, "program", "epr2", "rom.s19", "--base", "0xE000"}), 0));
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "read", "epr2", "back.bin"}), 0));
  EXPECT_TRUE(SameBytes(bench.work.Read("back.bin"), pattern));
  ASSERT_TRUE(
      Ended(bench.Run({"-q", "-p", port, "verify", "epr2", "rom.s19", "--base", "57344"}), 0));

  // Read back at the same address, it verifies as the file did.
  ASSERT_TRUE(
      Ended(bench.Run({"-q", "-p", port, "read", "epr2", "back.hex", "--base", "0xE000"}), 0));
  EXPECT_EQ(bench.work.Read("back.hex")->substr(0, 9), ":10E00000");
  ASSERT_TRUE(
      Ended(bench.Run({"-q", "-p", port, "verify", "epr2", "back.hex", "--base", "0xE000"}), 0));

  // Inside the largest EPROM's window, but past this one's: the same hint
  // once the board has named it, before any block is sent.
  bench.work.Write("low.s19", SrecordDefault(pattern, 0x6000));
  const std::string blank = bench.Board({"--epr2", "27C64:blank"});
  const CtlResult past = bench.Run({"-q", "-p", blank, "program", "epr2", "low.s19"});
  ASSERT_TRUE(Ended(past, 3));
  EXPECT_EQ(past.err,
            blank + ": file: the data spans 6000-7FFF; --base 0x6000 puts it at 0000-1FFF\n");
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", blank, "blank", "epr2"}), 0));
  ASSERT_TRUE(
      Ended(bench.Run({"-q", "-p", port, "verify", "epr2", "low.s19", "--base", "0x6000"}), 0));

  const CtlResult raw = bench.Run({"-q", "-p", port, "verify", "epr2", "back.bin", "--base", "1"});
  ASSERT_TRUE(Ended(raw, 2));
  EXPECT_EQ(raw.err, port +
                         ": usage: --base places the addresses of an Intel HEX or S-record file; "
                         "back.bin is not one\n");
}

TEST_F(ZevctlInputs, StandardInputIsBoundedAsAFileIs) {
  const std::string port = bench.Board();
  const CtlResult endless = bench.Run({"-q", "-f", "ihex", "-p", port, "verify", "epr1", "-"},
                                      {.input = std::string((16 << 20) + 1, '\n')});
  ASSERT_TRUE(Ended(endless, 3));
  EXPECT_EQ(endless.err, port + ": file: standard input is larger than 16 MiB\n");
}

// check, convert and program mach agree on the device, the board's model
// where no --model gives it.
TEST_F(ZevctlInputs, AJedecFileForAnotherDeviceFailsEverywhere) {
  const std::optional<std::filesystem::path> fixtures = test::JedecFixtureFolder();
  ZEV_SKIP_WITHOUT_FIXTURES(fixtures, "shared/fixtures/jedec");
  bench.work.Write("M131.JED", test::Slurp(*fixtures / "M131.JED"));
  const std::string port = bench.Board({"--mach", "zero"});

  const CtlResult check = bench.Run({"-p", port, "check", "M131.JED"});
  ASSERT_TRUE(Ended(check, 3));
  EXPECT_NE(check.out.find("\ndevice: FAILED, file says MACH131, expected MACH130\n"),
            std::string::npos)
      << check.out;
  const CtlResult alone =
      bench.Run({"-p", (bench.work.Path() / "no-such-port").string(), "check", "M131.JED"});
  ASSERT_TRUE(Ended(alone, 0));
  EXPECT_NE(alone.out.find("\ndevice: not compared (no board and no --model)\n"), std::string::npos)
      << alone.out;

  const std::string refusal = port +
                              ": JEDEC check: the file is for a MACH131, not a MACH130 (--force "
                              "does not pass another device)\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-q", "--force", "-p", port, "program", "mach", "M131.JED"},
        std::vector<std::string>{"-q", "--force", "-p", port, "convert", "M131.JED"}}) {
    SCOPED_TRACE(args[4]);
    const CtlResult refused = bench.Run(args);
    ASSERT_TRUE(Ended(refused, 3));
    EXPECT_EQ(refused.err, refusal);
  }
  EXPECT_FALSE(bench.work.Read("M131.MAC").has_value());
  ASSERT_TRUE(Ended(bench.Run({"-q", "-p", port, "blank", "mach"}), 1));  // still all zero

  const CtlResult protect =
      bench.Run({"-q", "-p", port, "program", "mach", "M131.JED", "--protect"});
  ASSERT_TRUE(Ended(protect, 2));
  EXPECT_EQ(protect.err, port + ": usage: the 130 board has no protection\n");
}

}  // namespace
}  // namespace zev::e2e
