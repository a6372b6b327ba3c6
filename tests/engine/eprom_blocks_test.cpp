/*
 * Checks the helpers that prepare an EPROM image for the board. ReadEpromImage takes the file into
 * a string, EpromBlock cuts out a 64-byte block counted from 1 and completes it with 255,
 * BlockChecksum sums such a block, and FirstLostByte finds data that a smaller EPROM would lose.
 * The expected values are written out or cut from the source data, not computed by the helpers.
 */
#include "engine/eprom_blocks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zev {
using engine::BlockChecksum;
using engine::EpromBlock;
using engine::FirstLostByte;
using engine::ReadEpromImage;
namespace {

// A file that remembers how much was asked of it at a time.
class RecordingFile : public InputFile {
 public:
  explicit RecordingFile(std::string data) : data_(std::move(data)) {}
  // Gives at most n bytes and an empty string at the end of the data. The position moves by what
  // was given, not by what was asked, so it cannot pass the end.
  std::string Read(std::size_t n) override {
    requests.push_back(n);
    std::string out = at_ < data_.size() ? data_.substr(at_, n) : std::string();
    at_ += out.size();
    return out;
  }
  std::vector<std::size_t> requests;

 private:
  std::string data_;
  std::size_t at_ = 0;
};

TEST(BlockChecksum, FourUpperCaseDigitsWorkedOutByHand) {
  // 1 + 2 + ... + 64 = 64 x 65 / 2 = 2080 = 0x0820.
  std::string ascending;
  for (int i = 1; i <= 64; ++i) ascending += static_cast<char>(i);
  struct Case {
    const char* name;
    std::string block;
    const char* checksum;
  };
  // The rows with 255 need bytes summed as unsigned: taken as -1, 64 of them would give FFC0
  // instead of 3FC0.
  const Case kCases[] = {
      {"all 255: 64 x 255 = 16320", std::string(64, '\xFF'), "3FC0"},
      {"all zero", std::string(64, '\0'), "0000"},
      {"one 255", std::string(1, '\xFF') + std::string(63, '\0'), "00FF"},
      {"1 to 64: 2080", ascending, "0820"},
      {"64 x 0x2B = 2752", std::string(64, '\x2B'), "0AC0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BlockChecksum(c.block), c.checksum);
  }
}

TEST(EpromBlock, ShortImageIsCompletedWith255) {
  std::string data;
  // Values 1 to 100, so no data byte can be mistaken for the 255 filling.
  for (int i = 0; i < 100; ++i) data += static_cast<char>(i + 1);
  RecordingFile file(data);
  const std::string image = ReadEpromImage(file);

  EXPECT_EQ(EpromBlock(image, 1), data.substr(0, 64));
  // Bytes 65 to 100, then 28 bytes of 255.
  EXPECT_EQ(EpromBlock(image, 2), data.substr(64, 36) + std::string(28, '\xFF'));
  EXPECT_EQ(EpromBlock(image, 3), std::string(64, '\xFF'));
  EXPECT_EQ(EpromBlock(image, 512), std::string(64, '\xFF'));
}

TEST(ReadEpromImage, ReadsNoFurtherThanTheLargestEprom) {
  // Block 512 of a 27C256 is the last the board takes: bytes 32705 to 32768.
  std::string data;
  // A period of 251 is no multiple of 64, so a block taken from a neighbouring position would not
  // match.
  for (int i = 0; i < 40000; ++i) data += static_cast<char>(i % 251);
  RecordingFile file(data);
  const std::string image = ReadEpromImage(file);
  EXPECT_EQ(image, data.substr(0, 32768));
  // Sums the sizes requested, not the bytes received: reading too much and then trimming the image
  // would pass the comparison above but not this one.
  std::size_t asked = 0;
  for (std::size_t n : file.requests) asked += n;
  EXPECT_LE(asked, 32768u);
  EXPECT_EQ(EpromBlock(image, 512), data.substr(32704, 64));
}

TEST(FirstLostByte, OnlyBytesPastTheSizeThatAreNotErasedCount) {
  struct Case {
    const char* name;
    std::string image;
    std::optional<std::size_t> lost;
  };
  const std::string data(8192, '\x12');
  // Offsets count from 0: 8192 data bytes and 10 erased ones put the zero byte at 8202. Erased
  // bytes past the end lose nothing, since they equal an unprogrammed EPROM.
  const Case kCases[] = {
      {"exactly the size", data, std::nullopt},
      {"shorter", data.substr(0, 100), std::nullopt},
      {"longer, erased past the end", data + std::string(8192, '\xFF'), std::nullopt},
      {"longer, a byte past the end", data + std::string(10, '\xFF') + std::string(1, '\0'), 8202},
      {"the first byte past the end", data + "\xFE", 8192},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstLostByte(c.image, 8192), c.lost);
  }
}

}  // namespace
}  // namespace zev
