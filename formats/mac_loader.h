// Loading a .MAC image for programming: the header check against the board's
// variant, then one table cell per body byte, completed with 255 cells.
#pragma once

#include <cstddef>
#include <string_view>

#include "device/board_model.h"
#include "device/mach_geometry.h"
#include "platform/file_store.h"

namespace zev {

// The header's bytes; only the first kMacSignatureLength are checked.
constexpr std::size_t kMacHeaderLength = 8;
constexpr std::size_t kMacSignatureLength = 7;

// "ZEV131 " for a 131 board, "ZEV130 " otherwise.
std::string_view MacSignature(BoardModel model);
// Whether the header (up to 8 bytes, fewer for a short file) begins exactly
// with the board's signature.
bool MacHeaderAccepted(std::string_view header, BoardModel model);

// Reads the body that follows the header into the table from cell 0: a 130
// image takes at most 8785 bytes, a 131 image every byte up to the table's
// capacity. The cells after the file's end are set to 255 up to cell 8784
// (130) or 8132 (131). Returns the count of cells the file filled.
std::size_t LoadMacBody(InputFile& body, BoardModel model, MachImageTable& table);

// A whole .MAC file loaded for programming: the header checked against the
// board's model, then the body into the table. False, with nothing loaded,
// when the file is not an image for this board.
bool LoadMac(InputFile& file, BoardModel model, MachImageTable& table);

}  // namespace zev
