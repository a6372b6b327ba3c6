// The image files zevctl reads and writes, without a board: formats by
// extension, EPROM images in and out of text, MACH images by model.
#include <gtest/gtest.h>

#include "zevctl/eprom_image.h"
#include "zevctl/image_file.h"
#include "zevctl/mach_image.h"
#include "zevctl/outcome.h"

namespace zev::ctl {
namespace {

// Runs the call and hands back the Refusal inside the Refused it throws, or nullopt if it returns;
// what the call returns is dropped. Another type of exception is not caught here, so it leaves the
// helper and fails the test. An accepted call gives an empty optional, hence the has_value check
// before a dereference.
template <typename Call>
std::optional<Refusal> RefusalOf(Call&& call) {
  try {
    call();
  } catch (const Refused& refused) {
    return refused.refusal;
  }
  return std::nullopt;
}

// The option counts where the extension says nothing: a.ihx stays Intel HEX though S-record was
// given, while image.rom takes the format it was given. With neither, the result is empty. Letter
// case does not matter, nor does a dot in the directory's name.
TEST(FormatOf, TheExtensionFirstThenTheOption) {
  struct Case {
    const char* file;
    std::optional<ImageFormat> given;
    std::optional<ImageFormat> format;
  };
  const Case kCases[] = {
      {"a.bin", std::nullopt, ImageFormat::kRaw},
      {"dir.d/A.HEX", std::nullopt, ImageFormat::kIntelHex},
      {"a.ihx", ImageFormat::kSRecord, ImageFormat::kIntelHex},
      {"a.S19", std::nullopt, ImageFormat::kSRecord},
      {"a.s28", std::nullopt, ImageFormat::kSRecord},
      {"a.s37", std::nullopt, ImageFormat::kSRecord},
      {"a.srec", std::nullopt, ImageFormat::kSRecord},
      {"a.mot", std::nullopt, ImageFormat::kSRecord},
      {"TEST.MAC", std::nullopt, ImageFormat::kMac},
      {"test.jed", std::nullopt, ImageFormat::kJedec},
      {"image.rom", ImageFormat::kIntelHex, ImageFormat::kIntelHex},
      {"image", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"-", ImageFormat::kSRecord, ImageFormat::kSRecord},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(FormatOf(c.file, c.given), c.format);
  }
}

// The extension or -f against the content: the format read, or the refusal.
TEST(EpromFormatOf, TheContentDecidesWhereNoNameDoes) {
  // Both texts put 01 02 03 04 at address 0 with correct checksums. Intel HEX sums 04 + 01 + 02 +
  // 03 + 04 = 0E and writes 100 - 0E = F2; the S-record sums 07 + 0A = 11 and writes the
  // complement, EE.
  const std::string hex = ":0400000001020304F2\r\n:00000001FF\r\n";
  const std::string srec = "S107000001020304EE\nS5030001FB\n";
  // Split so that the E of ELF is not read as one more hex digit of \x7F. The length is given
  // because the 00 byte would otherwise end the string after 6 bytes. A colon that is not at the
  // front does not make the content Intel HEX.
  const std::string bytes(
      "\x7F"
      "ELF\x01\x02\x00:",
      8);
  const std::string unknown = ": unknown image format (give -f bin, ihex or srec)";
  const std::string hexInBin =
      " looks like an Intel HEX file: name it .hex, or give -f bin to program its text as bytes";
  const std::string srecInBin =
      " looks like an S-record file: name it .s19, or give -f bin to program its text as bytes";
  using F = ImageFormat;
  struct Case {
    const char* file;
    std::optional<F> given;
    std::string content;
    std::optional<F> format;  // none: refused with `refusal`
    std::string refusal = "";
  };
  // For .bin the content can refuse but not choose: record text under that name is turned down,
  // even with -f ihex, until -f bin says the text itself is meant. An empty text.bin is read as
  // raw, while empty standard input is refused, as nothing there tells a format.
  const Case kCases[] = {
      {"fw.hex", std::nullopt, hex, F::kIntelHex},
      {"fw.s19", std::nullopt, srec, F::kSRecord},
      {"fw.bin", std::nullopt, bytes, F::kRaw},
      {"small.ihex", std::nullopt, hex, F::kIntelHex},
      {"small.s", std::nullopt, srec, F::kSRecord},
      {"small.ihex", std::nullopt, bytes, std::nullopt, "small.ihex" + unknown},
      {"rom", F::kRaw, bytes, F::kRaw},
      {"rom", F::kSRecord, hex, F::kSRecord},  // as told: the reading then fails
      {"-", std::nullopt, hex, F::kIntelHex},
      {"-", std::nullopt, srec, F::kSRecord},
      {"-", std::nullopt, bytes, std::nullopt, "standard input" + unknown},
      {"-", std::nullopt, "", std::nullopt, "standard input" + unknown},
      {"-", F::kRaw, hex, F::kRaw},
      {"text.bin", std::nullopt, hex, std::nullopt, "text.bin" + hexInBin},
      {"text.BIN", std::nullopt, srec, std::nullopt, "text.BIN" + srecInBin},
      {"text.bin", F::kIntelHex, hex, std::nullopt, "text.bin" + hexInBin},
      {"text.bin", F::kRaw, hex, F::kRaw},
      {"text.bin", std::nullopt, "", F::kRaw},
      {"IMAGE.MAC", std::nullopt, hex, F::kMac},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.content.substr(0, 4));
    // The extension's format and the option go in separately. Merged, raw from a .bin name and raw
    // from -f would look alike, yet text.bin holding HEX text is refused for the first and read
    // for the second.
    const auto format = [&] {
      return EpromFormatOf(FormatOf(c.file, std::nullopt), c.given, c.content, FileShown(c.file));
    };
    // Called outside RefusalOf, so an unexpected refusal escapes as an exception and fails the
    // test.
    if (c.format) {
      EXPECT_EQ(format(), *c.format);
      continue;
    }
    const auto refusal = RefusalOf(format);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->status, ExitStatus::kFile);
    EXPECT_EQ(refusal->detail, c.refusal);
  }
}

// Without --base a file linked high is refused with the base that fits;
// with one, its window is read.
TEST(EpromImage, DataOutsideTheEpromNamesTheBaseThatFits) {
  // 01 02 03 04 at 8000 and at FFFC: 04 + 80 + 01 + 02 + 03 + 04 = 8E, checksum 72;
  // 04 + FF + FC + 0A = 209, checksum F7. AA 55 at E000: 02 + E0 + AA + 55 = 1E1, 1F.
  // After the linear address 0001, 42 at 10000 and the four bytes at 1FFFC.
  const std::string high = ":048000000102030472\n:04FFFC0001020304F7\n:00000001FF\n";
  struct Case {
    std::string text;
    std::uint64_t base;
    std::string detail;
  };
  // The window is 32768 bytes from the base. Base 0x4000 covers 4000-BFFF, which holds the record
  // at 8000 but not the one at FFFC, so a partial fit is refused too. A base above the data is
  // refused like one below it. 10000-1FFFF is 65536 bytes, which no base can fit, so no base is
  // proposed.
  const Case kCases[] = {
      {high, 0, "the data spans 8000-FFFF; --base 0x8000 puts it at 0000-7FFF"},
      {high, 0x4000, "the data spans 8000-FFFF; --base 0x8000 puts it at 0000-7FFF"},
      {":02E00000AA551F\n:00000001FF\n", 0,
       "the data spans E000-E001; --base 0xE000 puts it at 0000-0001"},
      {":0400000001020304F2\n:00000001FF\n", 0x8000,
       "the data spans 0000-0003; --base 0 puts it at 0000-0003"},
      {":020000040001F9\n:0100000042BD\n:04FFFC0001020304F7\n:00000001FF\n", 0,
       "the data spans 10000-1FFFF, more than the largest EPROM's 32768 bytes"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.detail);
    const auto refusal =
        RefusalOf([&] { DecodeEpromImage(c.text, ImageFormat::kIntelHex, c.base, "f.hex"); });
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->status, ExitStatus::kFile);
    EXPECT_EQ(refusal->detail, c.detail);
  }
  // The base is subtracted from the file's addresses: 8000 becomes 0 and FFFC becomes 7FFC. The
  // second substr has no length and must equal four bytes, which also pins the image's end at
  // 8000.
  const EpromDecoding moved = DecodeEpromImage(high, ImageFormat::kIntelHex, 0x8000, "f.hex");
  EXPECT_EQ(moved.bytes.substr(0, 4), "\x01\x02\x03\x04");
  EXPECT_EQ(moved.bytes.substr(0x7FFC), "\x01\x02\x03\x04");
  EXPECT_FALSE(moved.warning.has_value());
  // A missing end record is a warning for S-records, and the bytes are still returned; for Intel
  // HEX, below, the same lack is a refusal.
  const EpromDecoding cut =
      DecodeEpromImage("S107000001020304EE\n", ImageFormat::kSRecord, 0, "cut.s19");
  EXPECT_EQ(cut.warning, "cut.s19: no end record: the file may be cut short");
  const auto noEnd = RefusalOf(
      [] { DecodeEpromImage(":0400000001020304F2\n", ImageFormat::kIntelHex, 0, "cut.hex"); });
  ASSERT_TRUE(noEnd.has_value());
  EXPECT_EQ(noEnd->detail, "no end-of-file record (:00000001FF): the file is cut short");
}

TEST(EpromImage, TextFormatsGiveTheLargestEpromsBytes) {
  // 3 bytes at 0010, record checksum 0x100 - (3 + 0x10 + 1 + 2 + 3) = 0xE7.
  const std::string hex = ":03001000010203E7\n:00000001FF\n";
  const std::string image = DecodeEpromImage(hex, ImageFormat::kIntelHex, 0, "a.hex").bytes;
  ASSERT_EQ(image.size(), 32768u);
  EXPECT_EQ(image.substr(0x10, 3), "\x01\x02\x03");
  EXPECT_EQ(image.substr(0, 0x10), std::string(0x10, '\xFF'));
  // The size for a text format comes from the image: data from 10, 3 bytes long, ends at 13, and
  // FF fills the rest. Raw has no such cut and counts the full 32768.
  EXPECT_EQ(EpromImageSize(image, ImageFormat::kIntelHex), 0x13u);
  EXPECT_EQ(EpromImageSize(image, ImageFormat::kRaw), 32768u);

  const std::string bytes = "\x00\x7F\x80\xFF";
  for (const ImageFormat format :
       {ImageFormat::kRaw, ImageFormat::kIntelHex, ImageFormat::kSRecord}) {
    std::string expected(bytes);
    if (format != ImageFormat::kRaw) expected.resize(32768, '\xFF');
    EXPECT_EQ(DecodeEpromImage(EncodeEpromImage(bytes, format, 0), format, 0, "f").bytes, expected);
  }
}

// Here 01 + 01 = 02 calls for checksum FE, so the FF in the record is wrong and the detail starts
// with the line's number. JEDEC is turned down for the choice of format, hence a usage status and
// not a file one, and encoding refuses it as well.
TEST(EpromImage, MalformedTextIsAFileErrorAndJedecAUsageError) {
  const auto malformed =
      RefusalOf([] { DecodeEpromImage(":0100000001FF\n", ImageFormat::kIntelHex, 0, "a.hex"); });
  ASSERT_TRUE(malformed.has_value());
  EXPECT_EQ(malformed->status, ExitStatus::kFile);
  EXPECT_EQ(malformed->detail.substr(0, 7), "line 1:");
  const auto jedec =
      RefusalOf([] { DecodeEpromImage("L00000 1*", ImageFormat::kJedec, 0, "a.jed"); });
  ASSERT_TRUE(jedec.has_value());
  EXPECT_EQ(jedec->status, ExitStatus::kUsage);
  EXPECT_TRUE(RefusalOf([] { EncodeEpromImage("x", ImageFormat::kJedec, 0); }).has_value());
}

TEST(MachImage, AMacFileLoadsOnlyForItsModel) {
  // A 131 body of all 0x5A: value 5 programmed, 10 expected back.
  const std::string mac131 = "ZEV131 N" + std::string(4392, '\x5A');
  // The body's 4392 bytes land at 0 to 4391 of the table, so index 4392 is the first padded one. A
  // .MAC file yields no list of checks.
  const MachImage image =
      MachImageFor(mac131, ImageFormat::kMac, BoardModel::k131, MachProtection::kClear, false);
  EXPECT_EQ((*image.table)[0], 0x5A);
  EXPECT_EQ((*image.table)[4391], 0x5A);
  // Short of 8133 cells: the rest padded with 255.
  EXPECT_EQ((*image.table)[4392], 255);
  EXPECT_FALSE(image.checks.has_value());

  // The header names ZEV131, so the same bytes asked for as a 130 image are refused as a wrong
  // board, before a board is involved. Raw, below, is refused as a usage error even for the right
  // model.
  const auto other = RefusalOf([&] {
    MachImageFor(mac131, ImageFormat::kMac, BoardModel::k130, MachProtection::kClear, false);
  });
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->status, ExitStatus::kWrongBoard);
  EXPECT_EQ(other->detail, "the .MAC file is not an image for a ZEV130 board");
  const auto raw = RefusalOf([&] {
    MachImageFor(mac131, ImageFormat::kRaw, BoardModel::k131, MachProtection::kClear, false);
  });
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->status, ExitStatus::kUsage);
}

TEST(MachImage, AJedecFileFailingACheckIsRefusedUnlessForced) {
  // One fuse field and nothing else around it, enough to decode but not to pass the checks.
  const std::string jedec = "L00000 1000*\r\n";
  const auto refused = RefusalOf([&] {
    MachImageFor(jedec, ImageFormat::kJedec, BoardModel::k130, MachProtection::kClear, false);
  });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, ExitStatus::kFile);
  EXPECT_EQ(refused->result, "jedec_check_failed");
  // With force the same text gives a table, and the six check results come along so that the
  // caller can still show them.
  const MachImage forced =
      MachImageFor(jedec, ImageFormat::kJedec, BoardModel::k130, MachProtection::kClear, true);
  ASSERT_TRUE(forced.checks.has_value());
  EXPECT_EQ(forced.checks->size(), 6u);
  // Column 8 of fuse line 0 sets cell 0 of row 0 to 1: its 130 pair is 0xE1, then the
  // read-order value of position 0, cell 71 of the programming order, 0.
  EXPECT_EQ((*forced.table)[0], 0xE1);
  // Each cell takes a pair of table bytes, so 143 = 2 * 71 + 1 is the second byte of cell 71's
  // pair.
  EXPECT_EQ((*forced.table)[143], 0x01);
}

TEST(MachImage, ForceNeverPassesAnotherDevice) {
  using K = JedecCheckKind;
  // The texts are the file's device, then the wanted one, as the refusal's wording shows; the last
  // field says whether the check passed.
  const std::vector<JedecCheck> otherDevice = {{K::kDevice, "MACH131", "MACH130", false}};
  const auto refused = RefusalOf([&] { RequirePassed(otherDevice, true); });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, ExitStatus::kFile);
  EXPECT_EQ(refused->detail,
            "the file is for a MACH131, not a MACH130 (--force does not pass another device)");
  // The device matches and just the fuse checksum fails: refused without force, let through with
  // it. Together with the case above this shows that force is weighed by the kind of check.
  const std::vector<JedecCheck> otherSum = {{K::kDevice, "MACH130", "MACH130", true},
                                            {K::kFuseChecksum, "1234", "5678", false}};
  EXPECT_TRUE(RefusalOf([&] { RequirePassed(otherSum, false); }).has_value());
  EXPECT_FALSE(RefusalOf([&] { RequirePassed(otherSum, true); }).has_value());
}

}  // namespace
}  // namespace zev::ctl
