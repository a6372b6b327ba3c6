// The client side of a serial port served over telnet with the
// COM-PORT-OPTION (RFC 2217). libtelnet parses and escapes the stream and
// frames the subnegotiations; this asks for binary mode both ways and for the option, sets the
// board's line (9600 baud, 8 data bits, no parity, 2 stop bits, no flow control, DTR and RTS on)
// and keeps what the server tells of the far line. No I/O: wire bytes go in and come out as
// strings.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace zev {

class ComPortClient {
 public:
  // Queues the opening requests: binary mode both ways and the option.
  ComPortClient();
  ComPortClient(const ComPortClient&) = delete;
  ComPortClient& operator=(const ComPortClient&) = delete;
  ~ComPortClient();

  // The program's bytes, every value unchanged (IAC doubled on the wire).
  void Send(std::string_view data);
  // Wire bytes from the server; the data in them is appended to `data`.
  // Never more data than wire bytes. A stream the client cannot read (one
  // compressed unasked) is refused, and nothing more of it is read.
  void Receive(std::string_view wire, std::string& data);
  // The wire bytes to send so far, taken.
  std::string TakeOutput();

  // Why the server cannot serve the board's line (an option refused, a
  // setting not taken); empty while nothing is wrong.
  const std::string& Refusal() const { return refusal_; }
  // The options are agreed and the server has answered every setting.
  bool Ready() const;
  // Whether the far line has modem lines: the server could tell the state
  // of its DTR. Known once Ready().
  bool HasModemLines() const { return modemLines_.value_or(false); }
  // The last modem state the server notified, false until one came.
  bool Cts() const;
  bool Dsr() const;
  // Whether the far line reported an overrun, framing, parity or break
  // condition, or the stream broke, since the last call.
  bool TakeLineError();

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(const telnet_event_t& event);
  void Negotiated(int type, unsigned char option);
  // Declines what the server offers (DONT) or asks of us (WONT), once until
  // the server turns the option off itself: a server that repeats the
  // request gets no more answers, so what it sends never makes more to send.
  void Decline(std::array<bool, 256>& declined, unsigned char command, unsigned char option);
  void Agreed();
  void Answered(unsigned char command, std::string_view value);
  void Refuse(std::string reason);

  struct Free {
    void operator()(telnet_t* telnet) const;
  };
  std::unique_ptr<telnet_t, Free> telnet_;
  std::string output_;
  std::string* data_ = nullptr;  // the caller's, during Receive
  std::string refusal_;

  bool weSendBinary_ = false;
  bool theySendBinary_ = false;
  bool comPortAgreed_ = false;
  std::array<bool, 256> declinedTheirs_{};  // DONT sent to their WILL
  std::array<bool, 256> declinedOurs_{};    // WONT sent to their DO
  bool settingsSent_ = false;
  int answersDue_ = 0;
  std::optional<bool> modemLines_;
  std::optional<unsigned char> modemState_;
  bool lineError_ = false;
  bool deaf_ = false;  // the stream can no longer be read
};

}  // namespace zev
