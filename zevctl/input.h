// The file a command works on, read and checked once before any board is
// asked, so that a file fault never reaches a board and every board of a
// run gets the same bytes.
#pragma once

#include <optional>
#include <string>

#include "formats/read_result.h"
#include "zevctl/request.h"

namespace zev::ctl {

struct Input {
  std::string name{};  // as the command line gave it
  ImageFormat format = ImageFormat::kRaw;
  std::string bytes{};                // the file's (empty for a file still to be written)
  std::string sha256{};               // of `bytes`
  std::string eprom{};                // an EPROM image: the bytes decoded
  std::optional<AddressSpan> data{};  // a text image's: where its data lie
  // Said once on standard error before any board is asked; the file is used.
  std::optional<std::string> warning{};
};

// Throws Refused for a usage or file fault, RuntimeFailure when the file
// cannot be read. The file written by read and convert is only named here.
// An EPROM image's format comes from its extension, else --format, else its
// content.
Input PrepareInput(const Request& request);

}  // namespace zev::ctl
