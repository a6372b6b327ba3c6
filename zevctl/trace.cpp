/*
 * Writes serial traffic to a file shared by the boards' threads. TracingOpener wraps each opened
 * link in a TracedLink, which passes bytes on and reports them to Trace::Burst.
 */
#include "zevctl/trace.h"

#include "device/hex_text.h"
#include "platform/error_number.h"

namespace zev::ctl {

Trace::Trace(const std::string& path, const Clock& clock)
    : file_(path, LineFile::Opening::kReplace), clock_(clock), start_(clock.Now()) {}

void Trace::Burst(const std::string& port, char direction, std::string_view bytes) {
  std::string line = std::to_string(clock_.Now() - start_) + " " + port + " " + direction;
  for (const char byte : bytes) line += " " + HexText(static_cast<unsigned char>(byte), 2);
  // The line is built before locking, so threads wait for each other only around the file.
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!failure_.empty()) return;
  try {
    file_.Write(line);
  } catch (const RuntimeFailure& failure) {
    // Once set, this makes later bursts return early, so the first reason is kept.
    failure_ = failure.Detail() + ": " + failure.Reason();
  }
}

std::string Trace::Failure() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

void TracedLink::Write(std::string_view bytes) {
  // Sent first, so a write that throws leaves no line.
  link_->Write(bytes);
  trace_.Burst(port_, '>', bytes);
}

std::string TracedLink::Read(std::size_t n) {
  std::string bytes = link_->Read(n);
  // An empty read is no burst and gets no line.
  if (!bytes.empty()) trace_.Burst(port_, '<', bytes);
  return bytes;
}

std::unique_ptr<SerialLink> TracingOpener::Open(const std::string& name) {
  std::unique_ptr<SerialLink> link = opener_.Open(name);
  if (trace_ == nullptr) return link;
  return std::make_unique<TracedLink>(std::move(link), name, *trace_);
}

}  // namespace zev::ctl
