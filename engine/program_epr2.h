// Programming the EPROM in EPR2: the handshake, the board's type and blank
// test, then 64-byte blocks whose checksums the board echoes, each followed
// by its results.
#pragma once

#include <string_view>

#include "device/eprom_types.h"
#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"

namespace zev::engine {

struct Epr2Programming {
  const EpromType* type = nullptr;
  int blocksProgrammed = 0;  // fewer than the type's when the board said it was done
};

// What becomes of an image longer than the EPROM the board reports: cut to
// its size (the console's way), or refused when the cut would lose a byte
// that is not erased.
enum class Oversize { kCut, kRefuse };

// The image is sent from its first byte, completed with 255 or cut to the
// EPROM's size. Fails: interrupted (kCommand at "P" and "2"), wrong echo,
// unknown EPROM type, not blank, checksum refused (the block; "N" has been
// sent), block failed (the board's "0"), image too large (kRefuse: the board's
// run is ended as a refused checksum ends it, after an erased block, so
// nothing is programmed), wrong EPROM type (`required` given and the board
// reports another: its run ended the same way). No other wait ends by a key.
// Events: the type, kBlock before each block goes, kAlgorithm per
// algorithm character (and the "0" of a failure). An ending signal from "2"
// on lets the board finish: the block in flight goes whole with the image's
// bytes, its checksum is answered "N", and then the signal's ProgramExit
// goes on.
Result<Epr2Programming> ProgramEpr2(Session& session, std::string_view image, FrontEnd& frontEnd,
                                    Oversize oversize = Oversize::kCut,
                                    const EpromType* required = nullptr);

// Whether an interruption came at the first command of the handshake ("P"),
// which a front end may word apart from the one at "2".
bool InterruptedAtFirstCommand(const Failure& failure);

}  // namespace zev::engine
