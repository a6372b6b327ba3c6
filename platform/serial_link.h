// The serial channel to the board: raw bytes both ways, a receive ring that
// the platform fills in the background of every wait.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error_number.h"

namespace zev {

// The far end has gone (a device unplugged, a hang-up, a connection closed):
// error 57 as any failure of the line, and a kind of its own for the reports
// that tell the two apart. `detail` names the port where it is known.
class LostLine : public RuntimeFailure {
 public:
  explicit LostLine(std::string detail = "the line to the board was lost", std::string reason = {})
      : RuntimeFailure(ErrorNumber::kDeviceIoError, std::move(detail), std::move(reason)) {}
};

class SerialLink {
 public:
  virtual ~SerialLink() = default;
  // Writes every byte unchanged. Raises RuntimeFailure 24 when the board does
  // not signal ready in time.
  virtual void Write(std::string_view bytes) = 0;
  // Count of received bytes not yet read; never blocks.
  virtual std::size_t BytesWaiting() = 0;
  // Takes up to n received bytes. Raises 57 after a line error, 69 after the
  // receive ring overflowed.
  virtual std::string Read(std::size_t n) = 0;
  // Whether the far end has gone (a device unplugged, a hang-up): nothing
  // more can come until the port is opened again, and a wait for bytes
  // raises LostLine.
  virtual bool LineLost() const { return false; }
};

// Opens the board's port by its name (1 to 4 for the console's ports,
// $ZEV_COM<n>, else /dev/ttyS<n-1>; a device path, tcp:HOST:PORT or
// rfc2217:HOST:PORT, as platform/port_name reads it); raises RuntimeFailure
// (24, 68, 70) when it cannot.
class SerialOpener {
 public:
  virtual ~SerialOpener() = default;
  virtual std::unique_ptr<SerialLink> Open(const std::string& name) = 0;
  // The name that opens the same port once its line was lost: a USB adapter
  // plugged back in comes under another ttyUSB number, and its stable name
  // finds it. Asked while the port is open.
  virtual std::string StableName(const std::string& name) { return name; }
};

}  // namespace zev
