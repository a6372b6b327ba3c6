#include "engine/verify_eprom.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_rig.h"

namespace zev::test {
namespace {

using engine::FailureKind;
using engine::Socket;
using sim::EpromType;

// zevboard's pattern: byte i = (7 i + 3) mod 256.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((7 * i + 3) % 256);
  return bytes;
}

TEST(EngineVerifyEprom, TheEpromAgainstTheImageAsProgrammingWouldLeaveIt) {
  const std::string pattern = Pattern(8192);
  struct Case {
    const char* name;
    std::string image;
    std::optional<std::size_t> mismatch;
    unsigned expected = 0;
    unsigned read = 0;
  };
  std::string oneOff = pattern;
  oneOff[4097] = '\x00';  // the EPROM holds (7 * 4097 + 3) mod 256 = 0x0A there
  const Case kCases[] = {
      {"the same bytes", pattern, std::nullopt},
      {"longer, only the EPROM's part compared", pattern + "\x01\x02", std::nullopt},
      {"one byte differs", oneOff, 4097, 0x00, 0x0A},
      // Past a short image the EPROM must be erased; byte 100 holds 0xBF.
      {"shorter: 255 expected past its end", pattern.substr(0, 100), 100, 0xFF, 0xBF},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.epr1 = sim::PatternEprom(EpromType::k27C64);
    EngineRig rig(config);
    const auto result = engine::VerifyEprom(rig.session(), Socket::kEpr1, c.image, rig.frontEnd());
    EXPECT_EQ(rig.Sent(), "L1");
    if (!c.mismatch) {
      ASSERT_TRUE(result.Ok());
      EXPECT_TRUE(result.Value().bytes == pattern);
      continue;
    }
    ASSERT_EQ(KindOf(result), FailureKind::kVerificationMismatch);
    EXPECT_EQ(result.Error().cell, *c.mismatch);
    EXPECT_EQ(result.Error().expected, c.expected);
    EXPECT_EQ(result.Error().read, c.read);
  }
}

// Every difference, not the first alone: a script writes them all out.
TEST(EngineVerifyEprom, AMismatchHoldsEveryDifference) {
  std::string image = Pattern(8192);
  image[0x0010] = '\x00';  // the EPROM holds (7 * 16 + 3) mod 256 = 0x73
  image[0x1000] = '\x01';  // (7 * 4096 + 3) mod 256 = 0x03
  image.resize(0x1FFF);    // the last byte, (7 * 8191 + 3) mod 256 = 0xFC, against an erased 0xFF
  sim::BoardConfig config;
  config.epr1 = sim::PatternEprom(EpromType::k27C64);
  EngineRig rig(config);
  const auto result = engine::VerifyEprom(rig.session(), Socket::kEpr1, image, rig.frontEnd());
  ASSERT_EQ(KindOf(result), FailureKind::kVerificationMismatch);
  EXPECT_EQ(result.Error().cell, 0x0010u);
  EXPECT_EQ(result.Error().differences,
            (std::vector<engine::Difference>{
                {0x0010, 0x00, 0x73}, {0x1000, 0x01, 0x03}, {0x1FFF, 0xFF, 0xFC}}));
}

// The line turned one byte: the board's checksum is still its EPROM's, and
// the reading comes back uncompared for the front end to refuse.
TEST(EngineVerifyEprom, AReadingTheLineChangedIsNotCompared) {
  EngineRig rig;
  rig.line().cut = true;
  std::string data(32 * 256, '\0');
  data[4000] = '\x10';
  rig.line().Inject("L11" + data + "0000");
  const auto result =
      engine::VerifyEprom(rig.session(), Socket::kEpr1, std::string(8192, '\0'), rig.frontEnd());
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(result.Value().checksum, "0000");
  EXPECT_EQ(result.Value().dataChecksum, "0010");
}

TEST(EngineVerifyEprom, AReadingThatFailsIsTheFailure) {
  sim::BoardConfig config;
  config.switchWrong = true;
  EngineRig rig(config);
  const auto result = engine::VerifyEprom(rig.session(), Socket::kEpr2, "", rig.frontEnd());
  EXPECT_EQ(KindOf(result), FailureKind::kWrongSwitch);
}

}  // namespace
}  // namespace zev::test
