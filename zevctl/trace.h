// --trace: every byte to and from each board, for support. One line a
// burst (what was sent at once, or taken in at once): "TIME PORT DIRECTION
// BYTES", microseconds since the run started, the port as given, ">" to the
// board or "<" from it, two hexadecimal digits a byte. Each line is written
// as the burst goes, so a run that hangs leaves its trace up to the hang.
// Nothing here knows the protocol.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/line_file.h"
#include "platform/serial_link.h"
#include "platform/time.h"

namespace zev::ctl {

class Trace {
 public:
  // Raises RuntimeFailure when the file cannot be created.
  Trace(const std::string& path, const Clock& clock);

  // From any board's thread. A line that cannot be written ends the trace,
  // not the run: Failure says why afterwards.
  void Burst(const std::string& port, char direction, std::string_view bytes);
  // Why the trace stopped short, or empty.
  std::string Failure() const;

 private:
  LineFile file_;
  const Clock& clock_;
  Micros start_;
  mutable std::mutex mutex_;
  std::string failure_{};
};

// The board's link, each byte put in the trace as it goes: a line for each
// write, and for each take of what has come. The bytes are left where the
// port keeps them until taken, so that every wait sees them as before.
class TracedLink : public SerialLink {
 public:
  TracedLink(std::unique_ptr<SerialLink> link, std::string port, Trace& trace)
      : link_(std::move(link)), port_(std::move(port)), trace_(trace) {}

  void Write(std::string_view bytes) override;
  std::size_t BytesWaiting() override { return link_->BytesWaiting(); }
  std::string Read(std::size_t n) override;
  bool LineLost() const override { return link_->LineLost(); }

 private:
  std::unique_ptr<SerialLink> link_;
  std::string port_;
  Trace& trace_;
};

// Opens ports as `opener` does; with a trace, each behind a TracedLink.
class TracingOpener : public SerialOpener {
 public:
  TracingOpener(SerialOpener& opener, Trace* trace) : opener_(opener), trace_(trace) {}
  std::unique_ptr<SerialLink> Open(const std::string& name) override;
  std::string StableName(const std::string& name) override { return opener_.StableName(name); }

 private:
  SerialOpener& opener_;
  Trace* trace_;
};

}  // namespace zev::ctl
