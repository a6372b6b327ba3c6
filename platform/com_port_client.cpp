#include "platform/com_port_client.h"

#include <libtelnet.h>

#include <cstddef>  // libtelnet.h uses size_t without it
#include <cstdint>
#include <new>
#include <utility>

namespace zev {

namespace {

// The telnet option that carries the serial port's settings.
constexpr unsigned char kComPortOption = 44;
// Commands of the option, as the client sends them; the server answers
// each with the same number plus 100.
constexpr unsigned char kSetBaudRate = 1;
constexpr unsigned char kSetDataSize = 2;
constexpr unsigned char kSetParity = 3;
constexpr unsigned char kSetStopSize = 4;
constexpr unsigned char kSetControl = 5;
constexpr unsigned char kNotifyLineState = 6;
constexpr unsigned char kNotifyModemState = 7;
constexpr unsigned char kSetLineStateMask = 10;
constexpr unsigned char kSetModemStateMask = 11;
constexpr unsigned char kServerAnswer = 100;
// Values of SET-CONTROL.
constexpr unsigned char kNoFlowControl = 1;
constexpr unsigned char kAskDtr = 7;
constexpr unsigned char kDtrOn = 8;
constexpr unsigned char kDtrOff = 9;
constexpr unsigned char kRtsOn = 11;
// The board's line.
constexpr std::uint32_t kBaud = 9600;
constexpr unsigned char kDataBits = 8;
constexpr unsigned char kNoParity = 1;
constexpr unsigned char kTwoStopBits = 2;
// Modem state: DSR and CTS; line state: break, framing, parity, overrun.
constexpr unsigned char kDsr = 0x20;
constexpr unsigned char kCts = 0x10;
constexpr unsigned char kLineErrors = 0x10 | 0x08 | 0x04 | 0x02;

// The answers the opening waits for, one bit each.
enum Answer : int {
  kBaudAnswer = 1 << 0,
  kDataSizeAnswer = 1 << 1,
  kParityAnswer = 1 << 2,
  kStopSizeAnswer = 1 << 3,
  kFlowAnswer = 1 << 4,
  kDtrAnswer = 1 << 5,
};
constexpr int kAllAnswers = (1 << 6) - 1;

// libtelnet's own negotiation is off (its proxy mode): it would take a
// refusal of what we asked for without a word. So its table of options is
// empty, and Negotiated() answers the server.
const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

}  // namespace

void ComPortClient::Free::operator()(telnet_t* telnet) const { telnet_free(telnet); }

ComPortClient::ComPortClient() : answersDue_(kAllAnswers) {
  telnet_.reset(telnet_init(kNoOptions, &ComPortClient::OnEvent, TELNET_FLAG_PROXY, this));
  if (telnet_ == nullptr) throw std::bad_alloc();
  telnet_negotiate(telnet_.get(), TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_.get(), TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_.get(), TELNET_WILL, kComPortOption);
}

ComPortClient::~ComPortClient() = default;

void ComPortClient::Send(std::string_view data) {
  telnet_send(telnet_.get(), data.data(), data.size());
}

void ComPortClient::Receive(std::string_view wire, std::string& data) {
  if (deaf_) return;
  data_ = &data;
  telnet_recv(telnet_.get(), wire.data(), wire.size());
  data_ = nullptr;
}

std::string ComPortClient::TakeOutput() { return std::exchange(output_, {}); }

bool ComPortClient::Ready() const { return refusal_.empty() && settingsSent_ && answersDue_ == 0; }

bool ComPortClient::Cts() const { return modemState_ && (*modemState_ & kCts) != 0; }

bool ComPortClient::Dsr() const { return modemState_ && (*modemState_ & kDsr) != 0; }

bool ComPortClient::TakeLineError() { return std::exchange(lineError_, false); }

void ComPortClient::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<ComPortClient*>(self)->Handle(*event);
}

void ComPortClient::Handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_SEND:
      output_.append(event.data.buffer, event.data.size);
      return;
    case TELNET_EV_DATA:
      if (data_ != nullptr && !deaf_) data_->append(event.data.buffer, event.data.size);
      return;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
      return Negotiated(event.type, event.neg.telopt);
    case TELNET_EV_SUBNEGOTIATION:
      if (event.sub.telopt == kComPortOption && event.sub.size > 0) {
        Answered(static_cast<unsigned char>(event.sub.buffer[0]),
                 std::string_view(event.sub.buffer + 1, event.sub.size - 1));
      }
      return;
    case TELNET_EV_ERROR:
    case TELNET_EV_WARNING:
      // A broken stream: what it carried cannot be trusted.
      lineError_ = true;
      return;
    case TELNET_EV_COMPRESS:
      // The telnet library inflates a stream the server says is compressed,
      // agreed or not: a few bytes could become megabytes of data. Nothing
      // more the server sends is read.
      if (event.compress.state != 0) {
        deaf_ = true;
        Refuse("the server compressed its stream unasked");
      }
      return;
    default:
      return;
  }
}

void ComPortClient::Negotiated(int type, unsigned char option) {
  // Binary mode both ways and the option on our side were asked for at the
  // start: a yes is their answer, a no their refusal, and a yes repeated
  // needs no answer. Anything else the server offers or asks is declined; a
  // no to it needs no answer.
  const bool binary = option == TELNET_TELOPT_BINARY;
  switch (type) {
    case TELNET_EV_WILL:
      if (binary) {
        theySendBinary_ = true;
      } else {
        Decline(declinedTheirs_, TELNET_DONT, option);
      }
      break;
    case TELNET_EV_DO:
      if (binary) {
        weSendBinary_ = true;
      } else if (option == kComPortOption) {
        comPortAgreed_ = true;
      } else {
        Decline(declinedOurs_, TELNET_WONT, option);
      }
      break;
    case TELNET_EV_WONT:
      declinedTheirs_[option] = false;
      if (binary) Refuse("the server refused binary mode");
      break;
    case TELNET_EV_DONT:
      declinedOurs_[option] = false;
      if (binary) Refuse("the server refused binary mode");
      if (option == kComPortOption) Refuse("the server refused the COM-PORT-OPTION");
      break;
    default:
      break;
  }
  Agreed();
}

void ComPortClient::Decline(std::array<bool, 256>& declined, unsigned char command,
                            unsigned char option) {
  if (declined[option]) return;
  declined[option] = true;
  telnet_negotiate(telnet_.get(), command, option);
}

void ComPortClient::Agreed() {
  if (settingsSent_ || !weSendBinary_ || !theySendBinary_ || !comPortAgreed_) return;
  settingsSent_ = true;
  const auto send = [this](std::initializer_list<unsigned char> bytes) {
    const std::string value(bytes.begin(), bytes.end());
    telnet_subnegotiation(telnet_.get(), kComPortOption, value.data(), value.size());
  };
  send({kSetBaudRate, 0, 0, kBaud >> 8, kBaud & 0xFF});
  send({kSetDataSize, kDataBits});
  send({kSetParity, kNoParity});
  send({kSetStopSize, kTwoStopBits});
  send({kSetControl, kNoFlowControl});
  send({kSetControl, kDtrOn});
  send({kSetControl, kRtsOn});
  send({kSetLineStateMask, kLineErrors});
  send({kSetModemStateMask, kDsr | kCts});
  // A server that cannot read its DTR has no modem lines to report (a
  // pseudo-terminal): it answers the question with the question.
  send({kSetControl, kAskDtr});
}

void ComPortClient::Answered(unsigned char command, std::string_view value) {
  if (command < kServerAnswer || value.empty()) return;
  const auto byte = static_cast<unsigned char>(value[0]);
  const auto expect = [&](Answer answer, bool taken, const std::string& what) {
    answersDue_ &= ~answer;
    if (!taken) Refuse("the server set " + what);
  };
  switch (command - kServerAnswer) {
    case kSetBaudRate: {
      std::uint32_t baud = 0;
      for (const char b : value) baud = (baud << 8) | static_cast<unsigned char>(b);
      return expect(kBaudAnswer, value.size() == 4 && baud == kBaud,
                    std::to_string(baud) + " baud, not 9600");
    }
    case kSetDataSize:
      return expect(kDataSizeAnswer, byte == kDataBits, std::to_string(byte) + " data bits, not 8");
    case kSetParity:
      return expect(kParityAnswer, byte == kNoParity, "a parity, not none");
    case kSetStopSize:
      return expect(kStopSizeAnswer, byte == kTwoStopBits, "other stop bits than 2");
    case kSetControl:
      if (byte == kNoFlowControl) {
        answersDue_ &= ~kFlowAnswer;
      } else if (byte <= 3) {
        expect(kFlowAnswer, false, "a flow control, not none");
      } else if (byte >= kAskDtr && byte <= kDtrOff && !modemLines_) {
        modemLines_ = byte != kAskDtr;
        answersDue_ &= ~kDtrAnswer;
      }
      return;
    case kNotifyLineState:
      if ((byte & kLineErrors) != 0) lineError_ = true;
      return;
    case kNotifyModemState:
      modemState_ = byte;
      return;
    default:
      return;
  }
}

void ComPortClient::Refuse(std::string reason) {
  // Once the line runs, a server that turns an option off breaks its bytes.
  if (Ready()) lineError_ = true;
  if (refusal_.empty()) refusal_ = std::move(reason);
}

}  // namespace zev
