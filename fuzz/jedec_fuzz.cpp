// JEDEC text of any shape through the fuse-line reader, the analysis, the
// converted .MAC file of both boards and the checks made before a conversion:
// the reader gives the same lines however the text is cut, every file has its
// size, header, cells and filler, and the checks hold to what they stand for.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "formats/jedec.h"
#include "formats/jedec_checks.h"
#include "formats/jedec_image.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/scenario.h"

namespace {

using zev::fuzz::Require;

zev::FuseLines FedInPieces(std::string_view text, std::size_t piece) {
  zev::FuseLineReader reader;
  for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(text.substr(at, piece));
  reader.Finish();
  return reader.TakeLines();
}

// The fuse lines as the file format defines them: items end at a comma or a
// line end, lose their leading blanks, and those that begin with "L" are
// kept, cut or padded to 70 characters, at most 401 of them; the end of
// transmission (ETX) ends the item it is in and the list.
std::vector<std::string> ExpectedLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string item;
  auto end = [&] {
    const std::size_t first = item.find_first_not_of(' ');
    if (first != std::string::npos && item[first] == 'L' && lines.size() < 401) {
      std::string line = item.substr(first, zev::kFuseLineWidth);
      line.resize(zev::kFuseLineWidth, ' ');
      lines.push_back(line);
    }
    item.clear();
  };
  for (char c : text) {
    if (c == '\x03') break;
    if (c == ',' || c == '\r' || c == '\n') {
      end();
    } else {
      item += c;
    }
  }
  end();
  return lines;
}

bool SameLines(const zev::FuseLines& a, const zev::FuseLines& b) {
  if (a.Count() != b.Count()) return false;
  for (int n = 0; n < zev::kFuseLineCount; ++n) {
    if (a.Line(n) != b.Line(n)) return false;
  }
  return true;
}

void CheckLines(const zev::FuseLines& lines) {
  Require(lines.Count() >= 0 && lines.Count() <= zev::kFuseLineCount);
  for (int n = 0; n < zev::kFuseLineCount; ++n) {
    const std::string& line = lines.Line(n);
    Require(line.size() == zev::kFuseLineWidth);
    Require(line.find_first_of(",\r\n") == std::string::npos);
    if (n < lines.Count()) {
      Require(line.front() == 'L');
    } else {
      Require(line == std::string(zev::kFuseLineWidth, ' '));
    }
  }
}

// Bit k of a cell is a "1" in line n + 76 k at column s (from 1).
int Nibble(const zev::FuseLines& lines, int n, int s) {
  int v = 0;
  for (int k = 0; k < 4; ++k) {
    const int line = n + zev::kFuseGroupLines * k;
    if (line < zev::kFuseLineCount && lines.Line(line)[s - 1] == '1') v |= 1 << k;
  }
  return v;
}

// P[r][j] of the converted image, worked out from the lines themselves.
std::vector<int> Programmed(const zev::FuseLines& lines) {
  std::vector<int> image;
  for (int r = 0; r < zev::kMachRows; ++r) {
    for (int j = 0; j < zev::kMachRowCells; ++j) {
      const int m = j - 4;  // rows 52 to 60: 16 cells a line, 4 copies a column
      const int g = r - zev::kFuseRows;
      image.push_back(r < zev::kFuseRows   ? Nibble(lines, j, zev::kFirstFuseColumn + r)
                      : (j < 4 || j >= 68) ? 15
                                           : Nibble(lines, 72 + m / 16,
                                                    zev::kFirstFuseColumn + g + 9 * (m % 16 / 4)));
    }
  }
  return image;
}

void CheckFile(const std::string& file, const std::vector<int>& image, bool board131,
               bool protection) {
  Require(file.size() == (board131 ? zev::kConverted131FileSize : zev::kConverted130FileSize));
  Require(file.substr(0, 7) == (board131 ? "ZEV131 " : "ZEV130 "));
  Require(file[7] == (protection ? 'O' : 'N'));
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(file[at]); };
  std::size_t at = 8;
  for (int r = 0; r < zev::kMachRows; ++r) {
    const int* row = &image[static_cast<std::size_t>(r) * zev::kMachRowCells];
    for (int j = 0; j < zev::kMachRowCells; ++j) {
      const int v = row[j];
      const int expected = row[zev::kMachRowCells - 1 - j];
      if (board131) {
        Require(byte(at++) == v * 16 + expected);
      } else {
        Require(byte(at++) == (r < zev::kFuseRows ? (15 - v) * 16 + v : v));
        Require(byte(at++) == expected);
      }
    }
  }
  for (; at < file.size(); ++at) Require(byte(at) == 0xFF);
}

// A sum the check computed, not why there is none.
bool IsSum(const std::string& value) {
  return value.size() == 4 && value.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// The checks of any text: all six in order, the frame there exactly when an
// ETX follows an STX, no checksum of a frame that is not there, and fuse
// lines that pass only where the fuse array is defined and fail naming a
// place the conversion reads, with the state it takes there.
void CheckChecks(const std::string& text, const zev::FuseLines& lines, bool board131) {
  using zev::JedecCheckKind;
  const std::vector<zev::JedecCheck> checks =
      zev::CheckJedec(text, board131 ? zev::BoardModel::k131 : zev::BoardModel::k130);
  const JedecCheckKind order[] = {
      JedecCheckKind::kFrame,        JedecCheckKind::kTransmissionChecksum,
      JedecCheckKind::kFuseChecksum, JedecCheckKind::kFuseCount,
      JedecCheckKind::kDevice,       JedecCheckKind::kFuseLines};
  Require(checks.size() == 6);
  for (std::size_t k = 0; k < 6; ++k) Require(checks[k].kind == order[k]);
  const std::size_t stx = text.find('\x02');
  const bool framed = stx != std::string::npos && text.find('\x03', stx) != std::string::npos;
  Require(checks[0].passed == framed);
  if (checks[1].passed) Require(framed);
  if (stx == std::string::npos) Require(checks[4].passed);
  const bool arrayBuilt = IsSum(checks[2].computed);
  if (checks[5].passed) Require(arrayBuilt);
  if (!checks[5].passed && arrayBuilt) {
    int line = 0;
    int column = 0;
    int taken = 0;
    Require(std::sscanf(checks[5].fileSays.c_str(), "fuse line %d, column %d gives %d", &line,
                        &column, &taken) == 3);
    Require(line >= 1 && line <= 304);
    const int states = (line - 1) % 76 < 72 ? 52 : 36;
    Require(column >= zev::kFirstFuseColumn && column < zev::kFirstFuseColumn + states);
    Require(taken == zev::FuseBit(lines, line - 1, column));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zev::fuzz::FuzzInput input(data, size);
  const std::uint8_t first = input.Byte();
  const std::size_t piece = (first & 127) % 97 + 1;
  const bool protection = (first & 128) != 0;
  const std::string text = input.Rest();

  zev::FuseLineReader whole;
  whole.Feed(text);
  whole.Finish();
  const zev::FuseLines lines = whole.TakeLines();
  CheckLines(lines);
  const std::vector<std::string> expected = ExpectedLines(text);
  Require(lines.Count() == static_cast<int>(expected.size()));
  for (std::size_t n = 0; n < expected.size(); ++n) {
    Require(lines.Line(static_cast<int>(n)) == expected[n]);
  }
  Require(SameLines(lines, FedInPieces(text, piece)));

  zev::test::MemoryFileStore files;
  files.Put("FUZZ.JED", text);
  const auto file = files.OpenRead("FUZZ.JED");
  Require(SameLines(lines, zev::ReadFuseLines(*file)));

  // On the heap alone, so that a write past the cells is caught.
  std::vector<std::uint16_t> table(zev::kConvertedCellCount, 0xBEEF);
  const zev::ConvertedCells cells(table.data(), zev::kConvertedCellCount);
  zev::AnalyseFuses(lines, cells);
  for (int r = 0; r < zev::kFuseRows; ++r) {
    for (int j = 0; j < zev::kMachRowCells; ++j) {
      Require(cells[r * zev::kMachRowCells + j] == Nibble(lines, j, zev::kFirstFuseColumn + r));
    }
  }
  for (std::uint16_t cell : table) Require(cell <= 15);

  const std::vector<int> image = Programmed(lines);
  for (const bool board131 : {false, true}) {
    const zev::BoardModel model = board131 ? zev::BoardModel::k131 : zev::BoardModel::k130;
    CheckFile(
        zev::ConvertedMacFile(cells, model,
                              protection ? zev::MachProtection::kSet : zev::MachProtection::kClear),
        image, board131, protection);
  }
  CheckChecks(text, lines, protection);
  return 0;
}
