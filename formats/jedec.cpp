#include "formats/jedec.h"

#include <algorithm>

namespace zev {

namespace {

// A JEDEC file is read a few kilobytes at a time.
constexpr std::size_t kReadChunk = 4096;

}  // namespace

FuseLines::FuseLines() : lines_(kFuseLineCount, std::string(kFuseLineWidth, ' ')) {}

bool FuseLines::Add(std::string_view item) {
  if (Full()) return false;
  std::string& line = lines_[count_++];
  line.assign(item.substr(0, kFuseLineWidth));
  line.resize(kFuseLineWidth, ' ');
  return true;
}

void FuseLineReader::Feed(std::string_view text) {
  for (const char c : text) {
    if (ended_) return;
    if (c == kEndOfTransmission) {
      EndItem();
      ended_ = true;
    } else if (c == ',' || c == '\r' || c == '\n') {
      // CR LF, LF and a lone CR all end a line; the empty item between CR
      // and LF is no fuse line.
      EndItem();
    } else if (item_.empty() && c == ' ') {
      // Leading blanks are not part of the item.
    } else if (item_.size() < static_cast<std::size_t>(kFuseLineWidth)) {
      item_ += c;
    }
  }
}

void FuseLineReader::Finish() { EndItem(); }

void FuseLineReader::EndItem() {
  // Trailing blanks need no trimming: the stored line is padded with blanks.
  if (!item_.empty() && item_.front() == 'L') lines_.Add(item_);
  item_.clear();
}

std::string ReadJedecText(InputFile& file) {
  // The four digits of the transmission checksum follow the end of transmission.
  constexpr std::size_t kChecksumDigits = 4;
  std::string text;
  std::size_t end = std::string::npos;
  while (text.size() < kMaxJedecBytes) {
    if (end != std::string::npos && text.size() >= end + 1 + kChecksumDigits) break;
    const std::string chunk = file.Read(std::min(kReadChunk, kMaxJedecBytes - text.size()));
    if (chunk.empty()) break;
    const std::size_t from = text.size();
    text += chunk;
    if (end == std::string::npos) end = text.find(kEndOfTransmission, from);
  }
  return text;
}

FuseLines FuseLinesOf(std::string_view text) {
  FuseLineReader reader;
  reader.Feed(text);
  reader.Finish();
  return reader.TakeLines();
}

FuseLines ReadFuseLines(InputFile& file) { return FuseLinesOf(ReadJedecText(file)); }

int FuseBit(const FuseLines& lines, int n, int s) {
  if (n < 0 || n >= kFuseLineCount || s < 1 || s > kFuseLineWidth) return 0;
  return lines.Line(n)[s - 1] == '1' ? 1 : 0;
}

int FuseNibble(const FuseLines& lines, int n, int s) {
  return FuseBit(lines, n, s) + 2 * FuseBit(lines, n + kFuseGroupLines, s) +
         4 * FuseBit(lines, n + 2 * kFuseGroupLines, s) +
         8 * FuseBit(lines, n + 3 * kFuseGroupLines, s);
}

void AnalyseFuses(const FuseLines& lines, ConvertedCells cells) {
  // Rows 0 to 51: fuse state s - 8 of lines 0 to 71 of each group is row
  // s - 8, one line per position.
  for (int r = 0; r < kFuseRows; ++r) {
    for (int j = 0; j < kMachRowCells; ++j) {
      cells[r * kMachRowCells + j] =
          static_cast<std::uint16_t>(FuseNibble(lines, j, kFirstFuseColumn + r));
    }
  }
  // Rows 52 to 60 come from the 36 states of lines 72 to 75 of each group:
  // row 52 + g takes every ninth state from state g, each value four times.
  for (int g = 0; g < kMachRows - kFuseRows; ++g) {
    std::size_t cell = kFirstGroupCell + static_cast<std::size_t>(g) * kGroupCellsPerRow;
    for (int n = 72; n < kFuseGroupLines; ++n) {
      for (int step = 0; step < 4; ++step) {
        const auto v =
            static_cast<std::uint16_t>(FuseNibble(lines, n, kFirstFuseColumn + g + 9 * step));
        for (int copy = 0; copy < 4; ++copy) cells[cell++] = v;
      }
    }
  }
}

}  // namespace zev
