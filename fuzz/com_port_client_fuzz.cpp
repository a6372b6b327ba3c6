// The COM-PORT client on whatever a server may send: a stream of wire bytes
// cut into pieces anywhere (each piece a length byte, then that many bytes).
// The data passed on is never more than the wire bytes, and what the client
// sends back stays within its own requests plus half of what came: an answer
// per change of an option, never one per request. Unless the stream is
// broken (the client then reports a line error), the pieces read as the
// whole stream does.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/com_port_client.h"

namespace {

using zev::fuzz::Require;

// The opening's requests, the board's ten settings and room for their
// escaping: what the client sends whatever the server says.
constexpr std::size_t kOwnRequests = 9 + 10 * 12;

struct Reading {
  std::string data;
  std::string sent;
  bool ready = false;
  std::string refusal;
  bool broken = false;
};

Reading Read(const std::vector<std::string>& pieces) {
  zev::ComPortClient client;
  Reading r;
  r.sent = client.TakeOutput();
  std::size_t wire = 0;
  for (const std::string& piece : pieces) {
    const std::size_t before = r.data.size();
    client.Receive(piece, r.data);
    Require(r.data.size() - before <= piece.size());
    wire += piece.size();
    r.sent += client.TakeOutput();
    r.broken = client.TakeLineError() || r.broken;
    Require(r.sent.size() <= kOwnRequests + wire / 2);
    // Ready means nothing is wrong.
    Require(!client.Ready() || client.Refusal().empty());
  }
  r.ready = client.Ready();
  r.refusal = client.Refusal();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zev::fuzz::FuzzInput input(data, size);
  std::vector<std::string> pieces;
  std::string whole;
  while (!input.Empty()) {
    pieces.push_back(input.Bytes(input.Byte()));
    whole += pieces.back();
  }
  const Reading split = Read(pieces);
  const Reading once = Read({whole});
  if (split.broken || once.broken) return 0;
  Require(split.data == once.data);
  Require(split.sent == once.sent);
  Require(split.ready == once.ready);
  Require(split.refusal == once.refusal);
  return 0;
}
