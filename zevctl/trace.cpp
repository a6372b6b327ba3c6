#include "zevctl/trace.h"

#include <algorithm>
#include <cstdio>

#include "platform/error_number.h"

namespace zev::ctl {

namespace {

// What a link holds taken in and not yet read, at most: twice the port's
// own receive ring, so that a board that floods meets the ring's bound.
constexpr std::size_t kMostTaken = 65536;

}  // namespace

Trace::Trace(const std::string& path, const Clock& clock)
    : file_(path), clock_(clock), start_(clock.Now()) {}

void Trace::Burst(const std::string& port, char direction, std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line = std::to_string(clock_.Now() - start_) + " " + port + " " + direction;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    line += ' ';
    line += kDigits[code >> 4];
    line += kDigits[code & 15];
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!failure_.empty()) return;
  try {
    file_.Write(line);
  } catch (const RuntimeFailure& failure) {
    failure_ = failure.Detail();
  }
}

std::string Trace::Failure() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

void TracedLink::Write(std::string_view bytes) {
  link_->Write(bytes);
  trace_.Burst(port_, '>', bytes);
}

std::size_t TracedLink::BytesWaiting() { return taken_.size() - at_ + link_->BytesWaiting(); }

std::string TracedLink::Read(std::size_t n) {
  // Asked every time, so that a line error is raised where it would be
  // without the trace.
  const std::size_t room = kMostTaken - std::min(kMostTaken, taken_.size() - at_);
  const std::string burst = link_->Read(std::min(link_->BytesWaiting(), room));
  if (!burst.empty()) {
    trace_.Burst(port_, '<', burst);
    taken_.erase(0, at_);
    at_ = 0;
    taken_ += burst;
  }
  const std::string bytes = taken_.substr(at_, n);
  at_ += bytes.size();
  return bytes;
}

std::unique_ptr<SerialLink> TracingOpener::Open(const std::string& name) {
  std::unique_ptr<SerialLink> link = opener_.Open(name);
  if (trace_ == nullptr) return link;
  return std::make_unique<TracedLink>(std::move(link), name, *trace_);
}

}  // namespace zev::ctl
