// The fuse list of a JEDEC file: its items split at commas and line ends, the
// fuse lines kept in a fixed table, the fuse bits and four-bit values read
// from it, and the analysis into the cells of a MACH image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mac_layout.h"
#include "platform/file_store.h"

namespace zev {

constexpr int kFuseLineCount = 401;
constexpr int kFuseLineWidth = 70;
// The lines of one bit of every cell value: four groups of 76 lines.
constexpr int kFuseGroupLines = 76;
// Columns count from 1; "L", five digits and a blank come first.
constexpr int kFirstFuseColumn = 8;
// The end of transmission ends a JEDEC file's fuse list; a file without one
// is read no further than kMaxJedecBytes, far beyond any JEDEC file of these
// devices, so that a huge file cannot stall the console.
constexpr char kEndOfTransmission = '\x03';
constexpr std::size_t kMaxJedecBytes = std::size_t{16} << 20;

// Rows 0 to 51 take 72 cells each; rows 52 to 60 take the 64 middle positions.
constexpr int kFuseRows = 52;
constexpr int kGroupCellsPerRow = 64;
constexpr int kFirstGroupCell = kFuseRows * kMachRowCells;
constexpr std::size_t kConvertedCellCount =
    kFirstGroupCell + (kMachRows - kFuseRows) * kGroupCellsPerRow;

using ConvertedCells = std::span<std::uint16_t, kConvertedCellCount>;
using ConstConvertedCells = std::span<const std::uint16_t, kConvertedCellCount>;

// The fuse lines in file order, each cut or padded with blanks to 70
// characters. Lines the file does not supply are blank.
class FuseLines {
 public:
  FuseLines();
  // Stores the item as the next line; false once all 401 lines are taken.
  bool Add(std::string_view item);
  bool Full() const { return count_ == kFuseLineCount; }
  int Count() const { return count_; }
  const std::string& Line(int n) const { return lines_.at(n); }

 private:
  std::vector<std::string> lines_;
  int count_ = 0;
};

// Splits JEDEC text into items and keeps as fuse lines those that begin with
// "L", up to the end of transmission. The text may come in pieces of any
// size: an item can straddle them.
class FuseLineReader {
 public:
  void Feed(std::string_view text);
  // The file's last item need not end with a line end.
  void Finish();
  bool Full() const { return lines_.Full(); }
  // The end of transmission has come: nothing after it counts.
  bool Ended() const { return ended_; }
  FuseLines TakeLines() { return std::move(lines_); }

 private:
  void EndItem();

  FuseLines lines_;
  bool ended_ = false;
  // The item so far without its leading blanks; only a line's width is kept,
  // which is all a fuse line is stored with.
  std::string item_;
};

// The file's text: up to its end, to the transmission checksum behind its
// end of transmission, or to its kMaxJedecBytes-th byte.
std::string ReadJedecText(InputFile& file);
// The fuse lines of a text, up to its end of transmission.
FuseLines FuseLinesOf(std::string_view text);
FuseLines ReadFuseLines(InputFile& file);

// 1 when column s of line n is "1", 0 for any other character.
int FuseBit(const FuseLines& lines, int n, int s);
// The bits of lines n, n + 76, n + 152 and n + 228 at column s, lowest first.
int FuseNibble(const FuseLines& lines, int n, int s);

// The image in programming order: rows 0 to 51 at 72 * r + j, then rows 52
// to 60 as nine groups of 64 cells for positions 4 to 67.
void AnalyseFuses(const FuseLines& lines, ConvertedCells cells);

}  // namespace zev
