// The image files zevctl reads and writes, without a board: formats by
// extension, EPROM images in and out of text, MACH images by model.
#include <gtest/gtest.h>

#include "zevctl/eprom_image.h"
#include "zevctl/image_file.h"
#include "zevctl/mach_image.h"
#include "zevctl/outcome.h"

namespace zev::ctl {
namespace {

using engine::BoardModel;

template <typename Call>
std::optional<Refusal> RefusalOf(Call&& call) {
  try {
    call();
  } catch (const Refused& refused) {
    return refused.refusal;
  }
  return std::nullopt;
}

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

TEST(EpromImage, TextFormatsGiveTheLargestEpromsBytes) {
  // 3 bytes at 0010, record checksum 0x100 - (3 + 0x10 + 1 + 2 + 3) = 0xE7.
  const std::string hex = ":03001000010203E7\n:00000001FF\n";
  const std::string image = DecodeEpromImage(hex, ImageFormat::kIntelHex, 0, "a.hex").bytes;
  ASSERT_EQ(image.size(), 32768u);
  EXPECT_EQ(image.substr(0x10, 3), "\x01\x02\x03");
  EXPECT_EQ(image.substr(0, 0x10), std::string(0x10, '\xFF'));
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
  const MachImage image = MachImageFor(mac131, ImageFormat::kMac, BoardModel::k131, false, false);
  EXPECT_EQ((*image.table)[0], 0x5A);
  EXPECT_EQ((*image.table)[4391], 0x5A);
  // Short of 8133 cells: the rest padded with 255.
  EXPECT_EQ((*image.table)[4392], 255);
  EXPECT_FALSE(image.checks.has_value());

  const auto other =
      RefusalOf([&] { MachImageFor(mac131, ImageFormat::kMac, BoardModel::k130, false, false); });
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->status, ExitStatus::kWrongBoard);
  EXPECT_EQ(other->detail, "the .MAC file is not an image for a ZEV130 board");
  const auto raw =
      RefusalOf([&] { MachImageFor(mac131, ImageFormat::kRaw, BoardModel::k131, false, false); });
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->status, ExitStatus::kUsage);
}

TEST(MachImage, AJedecFileFailingACheckIsRefusedUnlessForced) {
  const std::string jedec = "L00000 1000*\r\n";
  const auto refused =
      RefusalOf([&] { MachImageFor(jedec, ImageFormat::kJedec, BoardModel::k130, false, false); });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, ExitStatus::kFile);
  EXPECT_EQ(refused->result, "jedec_check_failed");
  const MachImage forced = MachImageFor(jedec, ImageFormat::kJedec, BoardModel::k130, false, true);
  ASSERT_TRUE(forced.checks.has_value());
  EXPECT_EQ(forced.checks->size(), 6u);
  // Column 8 of fuse line 0 sets cell 0 of row 0 to 1: its 130 pair is 0xE1, then the
  // read-order value of position 0, cell 71 of the programming order, 0.
  EXPECT_EQ((*forced.table)[0], 0xE1);
  EXPECT_EQ((*forced.table)[143], 0x01);
}

TEST(MachImage, AReadingIsWrittenInTheModelsLayout) {
  const std::vector<std::uint8_t> zeros(4392, 0);
  const std::string mac130 = MacFileOfReading(zeros, BoardModel::k130, true);
  ASSERT_EQ(mac130.size(), 9008u);
  EXPECT_EQ(mac130.substr(0, 10), std::string("ZEV130 N\xF0\x00", 10));
  EXPECT_EQ(mac130.substr(8792), std::string(216, '\xFF'));
  const std::string mac131 = MacFileOfReading(zeros, BoardModel::k131, true);
  ASSERT_EQ(mac131.size(), 8192u);
  EXPECT_EQ(mac131.substr(0, 8), "ZEV131 O");
  EXPECT_EQ(mac131.substr(8), std::string(8184, '\x00'));
}

TEST(CheckLine, ComputedForSumsExpectedForWhatTheDeviceNeeds) {
  using K = JedecCheckKind;
  struct Case {
    JedecCheck check;
    std::string line;
  };
  const Case kCases[] = {
      {{K::kFuseChecksum, "1234", "5678", false},
       "fuse checksum: FAILED, file says 1234, computed 5678"},
      {{K::kTransmissionChecksum, "not given", "no STX ... ETX to sum", false},
       "transmission checksum: FAILED, no STX ... ETX to sum"},
      {{K::kFuseCount, "not given", "15552", true},
       "fuse count: ok, not in the file, expected 15552"},
      {{K::kFuseCount, "7724", "15552", false},
       "fuse count: FAILED, file says 7724, expected 15552"},
      {{K::kDevice, "MACH111 PLCC44", "MACH131", false},
       "device: FAILED, file says MACH111 PLCC44, expected MACH131"},
      {{K::kDevice, "MACH131", "", true}, "device: not compared (no board and no --model)"},
      {{K::kFrame, "no STX", "an STX, then an ETX", false},
       "STX ... ETX frame: FAILED, no STX, expected an STX, then an ETX"},
      {{K::kFuseLines, "fuse line 304, column 43 gives 0", "1 (fuse 15551)", false},
       "fuse lines: FAILED, fuse line 304, column 43 gives 0, expected 1 (fuse 15551)"},
      {{K::kFuseLines, "304 fuse lines", "fuses 0 to 15551 in place", true},
       "fuse lines: ok, 304 fuse lines, fuses 0 to 15551 in place"},
      // A value as long as a file may write it is cut.
      {{K::kFuseChecksum, std::string(100, '7'), "5678", false},
       "fuse checksum: FAILED, file says 777777777777777777777..., computed 5678"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CheckLine(c.check), c.line);
    EXPECT_LE(CheckLine(c.check).size(), 80u);
  }
}

TEST(MachImage, ForceNeverPassesAnotherDevice) {
  using K = JedecCheckKind;
  const std::vector<JedecCheck> otherDevice = {{K::kDevice, "MACH131", "MACH130", false}};
  const auto refused = RefusalOf([&] { RequirePassed(otherDevice, true); });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, ExitStatus::kFile);
  EXPECT_EQ(refused->detail,
            "the file is for a MACH131, not a MACH130 (--force does not pass another device)");
  const std::vector<JedecCheck> otherSum = {{K::kDevice, "MACH130", "MACH130", true},
                                            {K::kFuseChecksum, "1234", "5678", false}};
  EXPECT_TRUE(RefusalOf([&] { RequirePassed(otherSum, false); }).has_value());
  EXPECT_FALSE(RefusalOf([&] { RequirePassed(otherSum, true); }).has_value());
}

}  // namespace
}  // namespace zev::ctl
