/*
 * Checks that a MAC image enters the table only when its header fits the board, and which cells a
 * load may touch. LoadMac takes the header from the file and, if it passes, loads what follows;
 * LoadMacBody is also called on its own here, on a file without a header. Two aids make the limits
 * visible: CountingFile records what is read, and a table preset to kUntouched shows the cells
 * left alone.
 */
#include "formats/mac_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zev {
namespace {

// A file body that counts what the loader takes from it.
class CountingFile : public InputFile {
 public:
  explicit CountingFile(std::string data) : data_(std::move(data)) {}
  // Returns at most n bytes and moves on by what it returned, so the end shows as a short and then
  // an empty string.
  std::string Read(std::size_t n) override {
    largestRequest = std::max(largestRequest, n);
    // The position is held to the size because substr throws when it starts past the end.
    std::string out = data_.substr(std::min(at_, data_.size()), n);
    at_ += out.size();
    return out;
  }
  std::size_t Taken() const { return std::min(at_, data_.size()); }
  // The largest n asked for, even when fewer bytes were left to give.
  std::size_t largestRequest = 0;

 private:
  std::string data_;
  std::size_t at_ = 0;
};

// Bytes that differ from 255 and from their neighbours.
std::string Body(std::size_t size) {
  std::string data(size, '\0');
  // The remainder by 255 lies between 0 and 254, so a loaded byte cannot pass for the 255 of the
  // padding. Byte 100, for example, is 700 mod 255 = 190.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 256) % 255);
  return data;
}

// A value no file byte can give, to see which cells the loader left alone.
constexpr std::uint16_t kUntouched = 0xBEEF;

TEST(MacHeader, OnlyTheBoardsSevenCharactersPass) {
  struct Case {
    std::string header;
    BoardModel model;
    bool accepted;
  };
  // The blank is the seventh character and counts: ZEV1300N fails on it alone. Upper case counts
  // too, but an eighth character is not needed.
  const Case kCases[] = {
      {"ZEV130 N", BoardModel::k130, true},
      {"ZEV130 O", BoardModel::k130, true},  // the flag byte is never looked at
      {std::string("ZEV130 \0", 8), BoardModel::k130, true},
      {"ZEV130 ", BoardModel::k130, true},  // a file of exactly the 7 bytes
      {"ZEV131 N", BoardModel::k131, true},
      {"ZEV131 O", BoardModel::k131, true},
      {"zev130 N", BoardModel::k130, false},
      {"Zev131 N", BoardModel::k131, false},
      {"ZEV131 N", BoardModel::k130, false},  // the other variant's image
      {"ZEV130 N", BoardModel::k131, false},
      {"ZEV130", BoardModel::k130, false},  // shorter than the 7 characters
      {"ZEV1300N", BoardModel::k130, false},
      {"", BoardModel::k130, false},
      {" ZEV130 ", BoardModel::k130, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("header \"" + c.header + "\", board " +
                 (c.model == BoardModel::k131 ? "131" : "130"));
    EXPECT_EQ(MacHeaderAccepted(c.header, c.model), c.accepted);
  }
}

TEST(MacFile, LoadsOnlyForItsBoardAndLeavesTheTableAloneOtherwise) {
  const std::string body = Body(100);
  for (const BoardModel model : {BoardModel::k130, BoardModel::k131}) {
    const bool is131 = model == BoardModel::k131;
    SCOPED_TRACE(is131 ? "131 board" : "130 board");
    MachImageTable table;
    table.fill(kUntouched);
    CountingFile own(std::string(is131 ? "ZEV131 O" : "ZEV130 N") + body);
    ASSERT_TRUE(LoadMac(own, model, table));
    EXPECT_EQ(table[0], static_cast<unsigned char>(body[0]));
    EXPECT_EQ(table[99], static_cast<unsigned char>(body[99]));
    EXPECT_EQ(table[100], 255);

    // Preset again, since the load above has written to the table.
    table.fill(kUntouched);
    CountingFile other(std::string(is131 ? "ZEV130 N" : "ZEV131 N") + body);
    EXPECT_FALSE(LoadMac(other, model, table));
    EXPECT_TRUE(
        std::all_of(table.begin(), table.end(), [](std::uint16_t c) { return c == kUntouched; }));
    // Only the header was read.
    EXPECT_EQ(other.Taken(), 8u);
  }
}

TEST(MacBody, FillsOneCellPerByteAndPadsWith255ToTheVariantsLastCell) {
  struct Case {
    const char* name;
    BoardModel model;
    std::size_t fileBytes;
    std::size_t loaded;    // cells taken from the file
    std::size_t paddedTo;  // cells from `loaded` up to here are 255
  };
  // The 130 fills up to cell 8784 whatever the file's length, so a longer body loses its rest. The
  // 131 pads up to cell 8132 but takes more when the file has more: 8184 bytes give 8184 cells and
  // no padding.
  const Case kCases[] = {
      {"130 header only", BoardModel::k130, 0, 0, 8785},
      {"130 short body", BoardModel::k130, 100, 100, 8785},
      {"130 device reading (9000 bytes)", BoardModel::k130, 9000, 8785, 8785},
      {"130 converted image (16376 bytes)", BoardModel::k130, 16376, 8785, 8785},
      {"131 header only", BoardModel::k131, 0, 0, 8133},
      {"131 short body", BoardModel::k131, 4392, 4392, 8133},
      {"131 exactly through 8132", BoardModel::k131, 8133, 8133, 8133},
      {"131 device reading (8184 bytes)", BoardModel::k131, 8184, 8184, 8184},
      {"131 as large as the table", BoardModel::k131, kMachImageCapacity, kMachImageCapacity,
       kMachImageCapacity},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string data = Body(c.fileBytes);
    CountingFile file(data);
    MachImageTable table;
    table.fill(kUntouched);

    EXPECT_EQ(LoadMacBody(file, c.model, table), c.loaded);

    for (std::size_t i = 0; i < c.loaded; ++i) {
      ASSERT_EQ(table[i], static_cast<unsigned char>(data[i])) << "cell " << i;
    }
    for (std::size_t i = c.loaded; i < c.paddedTo; ++i) {
      ASSERT_EQ(table[i], 255) << "cell " << i;
    }
    for (std::size_t i = c.paddedTo; i < table.size(); ++i) {
      ASSERT_EQ(table[i], kUntouched) << "cell " << i;
    }
    // A 130 body stops at 8785 bytes; the rest of the file is never read.
    EXPECT_EQ(file.Taken(), c.loaded);
  }
}

TEST(MacBody, A131FileLargerThanTheTableStopsAtItsCapacityWithoutReadingItWhole) {
  // The 5000 bytes over must stay unread; the last check also rules out a single request for the
  // whole file.
  const std::string data = Body(kMachImageCapacity + 5000);
  CountingFile file(data);
  MachImageTable table;
  table.fill(kUntouched);

  EXPECT_EQ(LoadMacBody(file, BoardModel::k131, table), kMachImageCapacity);

  EXPECT_EQ(table.back(), static_cast<unsigned char>(data[kMachImageCapacity - 1]));
  EXPECT_EQ(file.Taken(), kMachImageCapacity);
  EXPECT_LT(file.largestRequest, data.size());
}

}  // namespace
}  // namespace zev
