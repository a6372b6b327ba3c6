// Socket contents a board starts with, and how the board keeps them to size.
#include <gtest/gtest.h>

#include "sim/board.h"

namespace zev::sim {
namespace {

TEST(Eprom, SizesByType) {
  EXPECT_EQ(EpromSize(EpromType::kEmpty), 0u);
  EXPECT_EQ(EpromSize(EpromType::k27C64), 8192u);
  EXPECT_EQ(EpromSize(EpromType::k27C128), 16384u);
  EXPECT_EQ(EpromSize(EpromType::k27C256), 32768u);
  EXPECT_EQ(BlankEprom(EpromType::k27C256).contents, std::string(32768, '\xFF'));
  EXPECT_TRUE(BlankEprom(EpromType::kEmpty).contents.empty());
}

// 7 is odd, so 7i + 3 mod 256 takes each of the 256 values once before it repeats; the 8192 bytes
// are 32 such rounds.
TEST(Eprom, PatternIsSevenIPlusThree) {
  const EpromSocket socket = PatternEprom(EpromType::k27C64);
  ASSERT_EQ(socket.contents.size(), 8192u);
  EXPECT_EQ(socket.contents.substr(0, 4), "\x03\x0A\x11\x18");
  EXPECT_EQ(socket.contents[36], '\xFF');   // 7 x 36 + 3 = 255
  EXPECT_EQ(socket.contents[219], '\x00');  // 7 x 219 + 3 = 1536 = 6 x 256
  EXPECT_EQ(socket.contents[256], '\x03');  // the pattern repeats every 256 bytes
}

TEST(Eprom, FromBytesPadsAndCuts) {
  const EpromSocket shortFile = EpromFromBytes(EpromType::k27C64, "abc");
  EXPECT_EQ(shortFile.type, EpromType::k27C64);
  EXPECT_EQ(shortFile.contents, "abc" + std::string(8189, '\xFF'));
  // The first 8192 of the 9000 bytes are kept; being too long is no error.
  const EpromSocket longFile = EpromFromBytes(EpromType::k27C64, std::string(9000, 'x'));
  EXPECT_EQ(longFile.contents, std::string(8192, 'x'));
}

TEST(Mach, Contents) {
  EXPECT_EQ(BlankMach(), std::vector<std::uint8_t>(4392, 15));
  EXPECT_EQ(ZeroMach(), std::vector<std::uint8_t>(4392, 0));
  const std::vector<std::uint8_t> pattern = PatternMach();
  ASSERT_EQ(pattern.size(), 4392u);
  EXPECT_EQ(pattern[0], 3);
  EXPECT_EQ(pattern[1], 10);
  // 7 x 16 + 3 = 115, and 115 mod 16 is 3, so the pattern starts again after 16 values.
  EXPECT_EQ(pattern[16], 3);
}

TEST(Mach, FromValuesPadsCutsAndRefusesWideValues) {
  // The length keeps the final zero byte. 0x0F equals the blank value 15, so the expected cells
  // differ from blank ones only at 0 and 2.
  const auto padded = MachFromValues(std::string("\x01\x0F\x00", 3));
  ASSERT_TRUE(padded);
  std::vector<std::uint8_t> expected(4392, 15);
  expected[0] = 1;
  expected[2] = 0;
  EXPECT_EQ(*padded, expected);
  const auto cut = MachFromValues(std::string(5000, '\x07'));
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, std::vector<std::uint8_t>(4392, 7));
  // 16 is the first value too wide for four bits; the result is then empty, with nothing masked or
  // cut.
  EXPECT_FALSE(MachFromValues("\x10"));
  // Beyond the 4392 values nothing is looked at.
  EXPECT_TRUE(MachFromValues(std::string(4392, '\x00') + "\xFF"));
}

TEST(Board, KeepsContentsToTheirSizes) {
  BoardConfig config;
  config.epr1 = EpromSocket{EpromType::k27C64, "short"};
  config.epr2 = EpromSocket{EpromType::kEmpty, "stray"};
  // 0xA5 is wider than four bits. The board keeps the low half, 5, where MachFromValues would
  // refuse the value, and fills the other 4382 cells with 15.
  config.mach = std::vector<std::uint8_t>(10, 0xA5);
  const Board board(config);
  EXPECT_EQ(board.Epr1().contents, "short" + std::string(8187, '\xFF'));
  EXPECT_TRUE(board.Epr2().contents.empty());
  std::vector<std::uint8_t> mach(4392, 15);
  std::fill_n(mach.begin(), 10, 5);
  EXPECT_EQ(board.Mach(), mach);
}

}  // namespace
}  // namespace zev::sim
