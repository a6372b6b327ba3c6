// What the command line asks of zevctl: one command, its device and files,
// the boards to run it on and how to report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/board_model.h"
#include "engine/types.h"
#include "platform/time.h"

namespace zev::ctl {

enum class Command { kIdentify, kRead, kBlank, kProgram, kVerify, kErase, kConvert, kCheck };

// How an image file is written; the extension says it, or --format, or for
// an EPROM image read, its content.
enum class ImageFormat { kRaw, kIntelHex, kSRecord, kMac, kJedec };

struct Request {
  Command command = Command::kIdentify;
  engine::Device device = engine::Device::kEpr1;
  std::string file{};                  // "-" is standard input or output
  std::optional<std::string> image{};  // convert: the .MAC to write
  std::vector<std::string> ports{};    // at least one for the board commands
  Micros timeout = 5 * kMicrosPerSecond;
  std::optional<ImageFormat> format{};  // --format
  bool quiet = false;
  bool json = false;
  std::optional<std::string> log{};
  std::optional<std::string> trace{};         // every byte each way, timed
  std::optional<std::string> diff{};          // verify: every difference
  std::optional<std::string> operatorName{};  // --operator; the login name when absent
  bool force = false;
  bool protect = false;
  std::optional<BoardModel> model{};  // convert, check: no board needed
  // --base: the address of an Intel HEX or S-record file at the EPROM's first byte.
  std::optional<std::uint64_t> base{};
  std::string words{};  // the command as typed: "program mach"
};

// The usage error of --protect for a 130 board, given by --model or found
// on the port.
constexpr const char* kNoProtection = "the 130 board has no protection";

// Whether the command talks to a board.
bool NeedsBoard(const Request& request);

}  // namespace zev::ctl
