// The board's line on another machine: a TCP connection to a server that
// passes raw bytes (tcp:HOST:PORT, the line set up by the server) or speaks
// telnet with the COM-PORT-OPTION (rfc2217:HOST:PORT, the line set up from
// here, its DSR and CTS checked as on a local line). The socket sits in the
// event loop's one wait like a serial device.
#pragma once

#include <memory>
#include <string>

#include "platform/com_port_client.h"
#include "platform/polled_link.h"
#include "platform/receive_ring.h"
#include "platform/time.h"
#include "platform/unique_fd.h"
#include "platform/waiter.h"

namespace zev {

enum class NetworkProtocol { kRaw, kComPort };

class NetworkPort : public PolledLink {
 public:
  // Connects and, for kComPort, negotiates and sets the line, within
  // `openLimit` together. Raises RuntimeFailure 68 (no such host, no
  // connection, a server that refuses or does not answer in that time) or 24
  // (the far line's DSR never came). `label` names the port in reports
  // ("COM2 (tcp:bench4:3001)").
  NetworkPort(NetworkProtocol protocol, const std::string& host, const std::string& service,
              const std::string& label, const Clock& clock, Waiter& waiter, SerialWatch* watch,
              Micros openLimit);
  NetworkPort(const NetworkPort&) = delete;
  NetworkPort& operator=(const NetworkPort&) = delete;
  ~NetworkPort() override;

  void Write(std::string_view bytes) override;
  std::size_t BytesWaiting() override;
  std::string Read(std::size_t n) override;
  bool LineLost() const override { return lost_; }

  int Fd() const override { return fd_.Get(); }
  short PollEvents() const override;
  void OnPoll(short revents, std::size_t wanted) override;

 private:
  void Connect(const std::string& host, const std::string& service, Micros deadline);
  // One address: true once connected, false with `reason` set.
  bool ConnectTo(const void* address, unsigned length, int family, Micros deadline,
                 std::string& reason);
  void Negotiate(Micros deadline);
  // Raises 68 for a server that refused the line or went away.
  void RequireServer();
  // Waits for the far line's modem line (DSR or CTS) up to `limit`.
  bool AwaitModemLine(bool (ComPortClient::*line)() const, Micros limit);
  // Moves what the socket has received into the ring, as far as it has room
  // and up to a bound at a time.
  void Pump();
  // Whether received bytes may be taken in: the ring has room and the
  // answers they call for have room to wait.
  bool MayReceive() const;
  void AcknowledgeAtOnce();
  // Adds wire bytes to what waits for the kernel.
  void Queue(std::string_view wire);
  // Hands what is queued for the wire to the kernel, as far as it takes it.
  void SendQueued();
  void Lose();
  // A raw port's server that speaks before it is spoken to with a telnet
  // command is a telnet server: its negotiation would pass for the board's
  // answers, and every 0xFF the board sends would come doubled.
  void NoticeTelnet(std::string_view wire);
  void RefuseTelnet() const;
  // What waits to be sent has waited as long as a stuck transmitter may: the
  // server takes nothing, and the line is lost.
  void LoseIfStalled();
  // Raises 24 for a line lost to a server that took nothing, LostLine for
  // any other.
  [[noreturn]] void RaiseLost() const;

  UniqueFd fd_;
  WatchedLink watched_;
  std::string label_;
  const Clock& clock_;
  Waiter& waiter_;
  Micros openLimit_;
  std::unique_ptr<ComPortClient> telnet_;  // null for raw bytes
  bool connecting_ = false;
  bool connectAnswered_ = false;
  bool lost_ = false;
  bool written_ = false;      // anything sent yet
  std::string telnetServer_;  // raw: "rfc2217:HOST:PORT" once the server spoke telnet
  std::string farName_;       // HOST:PORT
  bool stalled_ = false;      // lost because the server took nothing
  std::string pending_;       // wire bytes the kernel has not taken yet
  Micros sendProgress_ = 0;   // when pending_ last shrank, or began to fill
  ReceiveRing ring_;
};

}  // namespace zev
