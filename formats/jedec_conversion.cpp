/*
 * Builds the .MAC image even when checks fail; the checks parse the text again themselves.
 */
#include "formats/jedec_conversion.h"

#include <cstdint>

#include "formats/jedec.h"
#include "formats/jedec_image.h"

namespace zev {

JedecConversion ConvertJedec(std::string_view text, BoardModel model, MachProtection protection) {
  // The fixed-size span below needs exactly this length: 52 * 72 + 9 * 64 = 4320 cells.
  std::vector<std::uint16_t> converted(kConvertedCellCount);
  const ConvertedCells cells(converted);
  AnalyseFuses(FuseLinesOf(text), cells);
  return {ConvertedMacFile(cells, model, protection), CheckJedec(text, model)};
}

}  // namespace zev
