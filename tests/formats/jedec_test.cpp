#include "formats/jedec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/string_file.h"

namespace zev {
namespace {

using test::StringFile;

std::string Padded(std::string text) {
  text.resize(kFuseLineWidth, ' ');
  return text;
}

// Feeds the text in pieces of `piece` characters.
FuseLines ReadInPieces(std::string_view text, std::size_t piece) {
  FuseLineReader reader;
  for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(text.substr(at, piece));
  reader.Finish();
  return reader.TakeLines();
}

TEST(FuseLineReader, KeepsTheItemsThatBeginWithL) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"CR LF ends lines", "L00000 01*\r\nL00002 10*\r\n", {"L00000 01*", "L00002 10*"}},
      {"LF alone ends lines", "L1 0*\nL2 1*\n", {"L1 0*", "L2 1*"}},
      {"a lone CR ends a line", "L1 0*\rL2 1*", {"L1 0*", "L2 1*"}},
      {"the last item needs no line end", "QF8*\r\nL00000 1*", {"L00000 1*"}},
      {"blanks around an item are dropped", "   L00000 1*   \r\n", {"L00000 1*"}},
      {"inner blanks stay", "L00000  1 *\r\n", {"L00000  1 *"}},
      {"a comma ends an item", "NOTE a,L00000 1*,x\r\n", {"L00000 1*"}},
      {"a comma splits a fuse line", "L00000 01,1*\r\n", {"L00000 01"}},
      {"a blank then a comma", "L00000 1 , L00002 0*\r\n", {"L00000 1", "L00002 0*"}},
      {"other fields are skipped",
       "\x02MACH130\r\nQF15552*\r\nG0*F0*\r\nNOTE L00000*\r\n*\x03"
       "1234\r\n",
       {}},
      {"lower-case l is no fuse line", "l00000 1*\r\n", {}},
      {"a header line beginning with L counts",
       "LIBRARY MACH\r\nL00000 1*\r\n",
       {"LIBRARY MACH", "L00000 1*"}},
      {"blank lines and empty items", "\r\n\r\n , ,\r\nL0*\r\n", {"L0*"}},
      // The end of transmission (ETX) ends the fuse list, and the item it is in.
      {"nothing after ETX counts",
       "L00000 1*\r\n\x03L00002 1*\r\n\x02\r\nL00004 1*",
       {"L00000 1*"}},
      {"ETX ends its item", "L00000 1*\x03L00002 1*\r\n", {"L00000 1*"}},
      {"nothing at all", "", {}},
  };
  for (const Case& c : kCases) {
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, c.text.size() + 1}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const FuseLines lines = ReadInPieces(c.text, piece);
      ASSERT_EQ(lines.Count(), static_cast<int>(c.lines.size()));
      for (std::size_t n = 0; n < c.lines.size(); ++n) {
        EXPECT_EQ(lines.Line(static_cast<int>(n)), Padded(c.lines[n]));
      }
      // Lines the file does not supply are blank.
      EXPECT_EQ(lines.Line(lines.Count()), std::string(70, ' '));
    }
  }
}

TEST(FuseLineReader, CutsALongLineTo70Characters) {
  const std::string states(80, '1');
  const FuseLines lines = ReadInPieces("L00000 " + states + "*\r\n", 5);
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Line(0), "L00000 " + std::string(63, '1'));
}

TEST(ReadFuseLines, JoinsAnItemThatStraddlesTwoReads) {
  // The file is read in pieces of a few kilobytes: put a fuse line across the
  // first boundary of every likely piece size.
  for (std::size_t boundary : {512U, 1024U, 4096U, 8192U}) {
    SCOPED_TRACE(boundary);
    std::string text;
    while (text.size() + 8 < boundary - 5) text += "NOTE x*\n";
    text += std::string(boundary - 5 - text.size(), ' ');
    text += "L00000 0101*\r\nL00012 1*\r\n";
    StringFile file(text);
    const FuseLines lines = ReadFuseLines(file);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Line(0), Padded("L00000 0101*"));
    EXPECT_EQ(lines.Line(1), Padded("L00012 1*"));
  }
}

// A file of `size` bytes, zero bytes but for `text` at `offset`, that counts
// the bytes it hands out: a sparse file, large without costing memory.
class SparseFile : public InputFile {
 public:
  SparseFile(std::size_t size, std::size_t offset, std::string text)
      : size_(size), offset_(offset), text_(std::move(text)) {}
  std::string Read(std::size_t n) override {
    std::string out(std::min(n, size_ - handedOut), '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::size_t at = handedOut + i;
      if (at >= offset_ && at < offset_ + text_.size()) out[i] = text_[at - offset_];
    }
    handedOut += out.size();
    return out;
  }
  std::size_t handedOut = 0;

 private:
  std::size_t size_;
  std::size_t offset_;
  std::string text_;
};

TEST(ReadFuseLines, StopsReadingAtTheEndOfTransmission) {
  SparseFile file(std::size_t{1} << 30, 0,
                  "\x02*\r\nL00000 1*\r\n\x03"
                  "0000\r\nL00002 1*\r\n");
  const FuseLines lines = ReadFuseLines(file);
  EXPECT_EQ(lines.Count(), 1);
  // The file is read a few kilobytes at a time: no more after the one with ETX.
  EXPECT_LE(file.handedOut, 64u * 1024);
}

TEST(ReadFuseLines, ReadsAFileWithoutEndOfTransmissionNoFurtherThan16MiB) {
  constexpr std::size_t kMiB = 1024 * 1024;
  // A fuse line that ends just before the 16 MiB is still read.
  const std::string line = "\r\nL00000 1*\r\n";
  SparseFile file(64 * kMiB, 16 * kMiB - line.size(), line);
  const FuseLines lines = ReadFuseLines(file);
  EXPECT_LE(file.handedOut, 16 * kMiB);
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Line(0), Padded("L00000 1*"));
}

TEST(ReadFuseLines, StoresNoMoreThan401Lines) {
  std::string text;
  for (int n = 0; n < 450; ++n) text += "L" + std::to_string(10000 + n) + " 1*\r\n";
  StringFile file(text);
  const FuseLines lines = ReadFuseLines(file);
  EXPECT_EQ(lines.Count(), 401);
  EXPECT_TRUE(lines.Full());
  EXPECT_EQ(lines.Line(0), Padded("L10000 1*"));
  EXPECT_EQ(lines.Line(400), Padded("L10400 1*"));
  EXPECT_THROW(lines.Line(401), std::out_of_range);
}

TEST(FuseBit, OnlyTheCharacterOneCounts) {
  FuseLines lines;
  lines.Add("L00000 10*X 1");
  struct Case {
    int n;
    int s;
    int bit;
  };
  const Case kCases[] = {
      {0, 8, 1},   {0, 9, 0},   {0, 10, 0}, {0, 11, 0},
      {0, 12, 0},  {0, 13, 1},  {0, 14, 0},  // padding
      {0, 70, 0},  {0, 71, 0},  {0, 0, 0},  {1, 8, 0},
      {400, 8, 0}, {401, 8, 0}, {-1, 8, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("line " + std::to_string(c.n) + " column " + std::to_string(c.s));
    EXPECT_EQ(FuseBit(lines, c.n, c.s), c.bit);
  }
}

// 304 fuse lines of 63 states "0" (columns 8 to 70), with "1" at the given
// (line, column) places.
FuseLines FuseMap(const std::vector<std::pair<int, int>>& ones) {
  std::vector<std::string> text(304, "L00000 " + std::string(63, '0'));
  for (auto [n, s] : ones) text[n][s - 1] = '1';
  FuseLines lines;
  for (const std::string& line : text) lines.Add(line);
  return lines;
}

TEST(FuseNibble, TakesOneBitFromEachGroupOf76Lines) {
  EXPECT_EQ(FuseNibble(FuseMap({}), 0, 8), 0);
  EXPECT_EQ(FuseNibble(FuseMap({{0, 8}}), 0, 8), 1);
  EXPECT_EQ(FuseNibble(FuseMap({{76, 8}}), 0, 8), 2);
  EXPECT_EQ(FuseNibble(FuseMap({{152, 8}}), 0, 8), 4);
  EXPECT_EQ(FuseNibble(FuseMap({{228, 8}}), 0, 8), 8);
  EXPECT_EQ(FuseNibble(FuseMap({{75, 20}, {151, 20}, {227, 20}, {303, 20}}), 75, 20), 15);
  EXPECT_EQ(FuseNibble(FuseMap({{0, 8}, {152, 8}}), 0, 8), 5);
  // A neighbour's bit is not this value's.
  EXPECT_EQ(FuseNibble(FuseMap({{77, 8}, {76, 9}}), 0, 8), 0);
}

class AnalyseFusesTest : public ::testing::Test {
 protected:
  // Cells beyond the 4320 of the image must stay as they were.
  static constexpr std::uint16_t kUntouched = 0xABCD;

  void Analyse(const FuseLines& lines) {
    table_.fill(kUntouched);
    AnalyseFuses(lines, std::span(table_).first<kConvertedCellCount>());
  }
  // Every cell 0 when not listed.
  void ExpectCells(const std::vector<std::pair<int, int>>& nonZero) {
    std::vector<int> expected(kConvertedCellCount, 0);
    for (auto [cell, value] : nonZero) expected[cell] = value;
    for (std::size_t cell = 0; cell < kConvertedCellCount; ++cell) {
      ASSERT_EQ(table_[cell], expected[cell]) << "cell " << cell;
    }
    EXPECT_EQ(table_[kConvertedCellCount], kUntouched);
  }

  std::array<std::uint16_t, kConvertedCellCount + 1> table_{};
};

TEST_F(AnalyseFusesTest, PlacesEachFuseInItsCell) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> ones;   // (line, column)
    std::vector<std::pair<int, int>> cells;  // (cell, value)
  };
  const Case kCases[] = {
      {"no 1 at all", {}, {}},
      {"line 0 column 8", {{0, 8}}, {{0, 1}}},
      {"line 76 column 8", {{76, 8}}, {{0, 2}}},
      {"line 152 column 8", {{152, 8}}, {{0, 4}}},
      {"line 228 column 8", {{228, 8}}, {{0, 8}}},
      // Column 9 is row 1; the line is the position.
      {"line 5 column 9", {{5, 9}}, {{72 + 5, 1}}},
      // Line 147 = line 71 of the second group; column 59 is row 51.
      {"last cell of row 51", {{147, 59}}, {{72 * 51 + 71, 2}}},
      // Row 52 from line 72 column 8: the first four cells of group 0.
      {"line 72 column 8", {{72, 8}}, {{3744, 1}, {3745, 1}, {3746, 1}, {3747, 1}}},
      // Ordered by line, then by column: line 73 column 8 comes after the
      // four columns of line 72, at cells 3744 + 16 to 19.
      {"line 73 column 8", {{73, 8}}, {{3760, 1}, {3761, 1}, {3762, 1}, {3763, 1}}},
      // Line 300 = line 72 of the fourth group; column 35 = 8 + 27: the
      // fourth column of line 72, cells 3744 + 3 * 4 = 3756 to 3759.
      {"line 300 column 35", {{300, 35}}, {{3756, 8}, {3757, 8}, {3758, 8}, {3759, 8}}},
      // Line 301 = line 73 of the fourth group; column 17 = 8 + 9: the
      // second column of line 73, cells (1 * 4 + 1) * 4 = 20 to 23.
      {"line 301 column 17", {{301, 17}}, {{3764, 8}, {3765, 8}, {3766, 8}, {3767, 8}}},
      // Column 43 = 16 + 27: group 8, the last column of line 75.
      {"line 75 column 43", {{75, 43}}, {{4316, 1}, {4317, 1}, {4318, 1}, {4319, 1}}},
      // Columns the conversion does not read.
      {"line 0 column 60", {{0, 60}}, {}},
      {"line 72 column 44", {{72, 44}}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Analyse(FuseMap(c.ones));
    ExpectCells(c.cells);
  }
}

TEST_F(AnalyseFusesTest, AHeaderLineBeginningWithLShiftsTheFuseLines) {
  std::string text = "LOGIC DESIGN\r\n";
  text += "L00000 1" + std::string(51, '0') + "*\r\n";
  for (int n = 1; n < 304; ++n) text += "L00000 " + std::string(52, '0') + "*\r\n";
  Analyse(ReadInPieces(text, 100));
  // The fuse "1" of the first fuse line is now line 1: row 0, position 1.
  ExpectCells({{1, 1}});
}

TEST_F(AnalyseFusesTest, MissingLinesGiveZeroBits) {
  // Only the first group: values 0 or 1, nothing from the lines not supplied.
  std::string text;
  for (int n = 0; n < 76; ++n) text += "L00000 " + std::string(52, '1') + "*\r\n";
  Analyse(ReadInPieces(text, 4096));
  for (std::size_t cell = 0; cell < kConvertedCellCount; ++cell) {
    ASSERT_EQ(table_[cell], 1) << "cell " << cell;
  }
}

}  // namespace
}  // namespace zev
