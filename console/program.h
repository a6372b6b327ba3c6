// The module-wide state of the console and the platform it talks to. One
// Program lives for the whole run; every operation is a free function taking
// it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "device/mach_geometry.h"
#include "engine/session.h"
#include "platform/platform.h"
#include "platform/serial_link.h"
#include "platform/text_screen.h"

namespace zev {

constexpr std::size_t kImageBufferSize = 9000;
constexpr std::size_t kDirectoryEntryCount = 101;  // index 0 unused
constexpr std::size_t kDirectoryEntryWidth = 40;

struct Program {
  explicit Program(Platform& platform)
      : io(platform), board(platform.serialOpener, platform.waiter, platform.clock) {}

  Platform& io;
  // The board on its port; the console sets no deadline on any wait.
  engine::Session board;
  bool errorHandlerInstalled = false;

  std::string machProtection = "NON";
  std::string imageBuffer = std::string(kImageBufferSize, '\xFF');
  std::string boardReply;
  std::string boardVersion;
  ColourPair messageColours{};

  MachImageTable machImageTable{};

  std::string chosenFile;
  std::string lastChosenFile;
  std::array<std::string, kDirectoryEntryCount> directoryEntries{};
  // The real name behind each listed entry, for names the 8.3 columns cut.
  std::array<std::string, kDirectoryEntryCount> directoryNames{};

  bool IsBoard131() const { return boardVersion == "V2.00"; }
  TextScreen& screen() { return io.screen; }
};

}  // namespace zev
