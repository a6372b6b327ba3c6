#include "formats/jedec_image.h"

#include <vector>

#include "formats/mac_layout.h"

namespace zev {

namespace {

// Rows 52 to 60 have no cells at positions 0 to 3 and 68 to 71.
constexpr int kGroupEdge = (kMachRowCells - kGroupCellsPerRow) / 2;

// P[r][j] of the converted image.
int ProgrammingValue(ConstConvertedCells cells, int row, int position) {
  if (row < kFuseRows) return cells[row * kMachRowCells + position] & 15;
  if (position < kGroupEdge || position >= kMachRowCells - kGroupEdge) return 15;
  return cells[kFirstGroupCell + (row - kFuseRows) * kGroupCellsPerRow + position - kGroupEdge] &
         15;
}

}  // namespace

std::string ConvertedImageName(std::string_view jedecName) {
  return std::string(jedecName.substr(0, jedecName.find('.'))) + ".MAC";
}

std::string ConvertedMacFile(ConstConvertedCells cells, BoardModel model,
                             MachProtection protection) {
  const bool is131 = model == BoardModel::k131;
  // The body builders take the image in read order, R[r][k] = P[r][71 - k],
  // each cell as the 130 layout programs it.
  std::vector<std::uint16_t> readOrder(static_cast<std::size_t>(kMachRows) * kMachRowCells);
  for (int r = 0; r < kMachRows; ++r) {
    for (int k = 0; k < kMachRowCells; ++k) {
      const int v = ProgrammingValue(cells, r, MirrorPosition(k));
      const bool plain = is131 || r >= kFuseRows;
      readOrder[static_cast<std::size_t>(r) * kMachRowCells + k] =
          static_cast<std::uint16_t>(plain ? v : ComplementedForm(v));
    }
  }
  std::string file = is131 ? MacHeader131(protection)
                           : std::string(kMacHeader130.substr(0, kMacHeaderSize - 1)) +
                                 MacProtectionFlag(protection);
  std::string body = is131 ? Build131Body(readOrder) : Build130Body(readOrder);
  // The conversion has its own filler behind the rows.
  body.resize(readOrder.size() * (is131 ? 1 : 2));
  file += body;
  file.resize(is131 ? kConverted131FileSize : kConverted130FileSize, '\xFF');
  return file;
}

}  // namespace zev
