#include "platform/com_port_client.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/telnet_bytes.h"

namespace zev {
namespace {

using test::AllByteValues;
using test::Bytes;
using test::Sub;

// What ser2net 4.3.11 sends on connecting to a telnet(rfc2217) accepter.
const std::string kSer2netGreeting = Bytes(
    {255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44});

// Its answers to the board's settings behind a pseudo-terminal: the baud
// rate, data size, parity, stop size and flow control as asked, nothing for
// DTR and RTS on, and the DTR question answered with itself.
const std::string kPtyAnswers = Sub({101, 0, 0, 0x25, 0x80}) + Sub({102, 8}) + Sub({103, 1}) +
                                Sub({104, 2}) + Sub({105, 1}) + Sub({106, 0}) + Sub({107, 0}) +
                                Sub({105, 7});

// A client that has read the greeting; `data` collects what it passes on.
struct Opened {
  ComPortClient client;
  std::string data;
  std::string sent;  // every wire byte the client sent

  Opened() {
    Receive(kSer2netGreeting);
    sent = client.TakeOutput();
  }
  void Receive(const std::string& wire) { client.Receive(wire, data); }
};

TEST(ComPortClient, AsksForBinaryBothWaysAndTheOptionFirst) {
  ComPortClient client;
  EXPECT_EQ(client.TakeOutput(), Bytes({255, 251, 0, 255, 253, 0, 255, 251, 44}));
  EXPECT_FALSE(client.Ready());
  EXPECT_EQ(client.Refusal(), "");
}

TEST(ComPortClient, SetsTheBoardsLineOnceTheServerAgrees) {
  Opened o;
  // 9600 baud, 8 data bits, no parity, 2 stop bits, no flow control, DTR and
  // RTS on, line errors and CTS/DSR notified, then the question of DTR.
  const std::string settings = Sub({1, 0, 0, 0x25, 0x80}) + Sub({2, 8}) + Sub({3, 1}) +
                               Sub({4, 2}) + Sub({5, 1}) + Sub({5, 8}) + Sub({5, 11}) +
                               Sub({10, 0x1E}) + Sub({11, 0x30}) + Sub({5, 7});
  ASSERT_TRUE(o.sent.ends_with(settings)) << "sent: " << testing::PrintToString(o.sent);
  // The options the server offers besides are refused: no echo, no SGA.
  const std::string before = o.sent.substr(0, o.sent.size() - settings.size());
  for (const std::string& refusal :
       {Bytes({255, 254, 3}), Bytes({255, 252, 3}), Bytes({255, 254, 1})}) {
    EXPECT_NE(before.find(refusal), std::string::npos) << testing::PrintToString(before);
  }
  EXPECT_FALSE(o.client.Ready()) << "ready before the answers";
  o.Receive(kPtyAnswers);
  EXPECT_TRUE(o.client.Ready());
  EXPECT_EQ(o.client.Refusal(), "");
  EXPECT_FALSE(o.client.HasModemLines()) << "a pseudo-terminal has none";
  EXPECT_EQ(o.data, "") << "negotiation taken for data";
}

TEST(ComPortClient, NoSettingsBeforeBinaryBothWaysAndTheOption) {
  ComPortClient client;
  client.TakeOutput();
  std::string data;
  // Everything but the server's WILL BINARY.
  client.Receive(Bytes({255, 253, 0, 255, 253, 44}), data);
  EXPECT_EQ(client.TakeOutput(), "");
  client.Receive(Bytes({255, 251, 0}), data);
  EXPECT_TRUE(client.TakeOutput().starts_with(Sub({1, 0, 0, 0x25, 0x80})));
}

TEST(ComPortClient, AnythingTheServerRefusesOrSetsOtherwiseIsARefusal) {
  struct Case {
    const char* what;
    std::string wire;
    const char* reasonHas;
  };
  const Case kCases[] = {
      {"the option refused", Bytes({255, 253, 0, 255, 251, 0, 255, 254, 44}), "COM-PORT-OPTION"},
      {"binary refused from us", Bytes({255, 254, 0, 255, 251, 0, 255, 253, 44}), "binary"},
      {"binary refused from it", Bytes({255, 253, 0, 255, 252, 0, 255, 253, 44}), "binary"},
      {"another baud rate", kSer2netGreeting + Sub({101, 0, 0, 0x12, 0xC0}), "4800 baud"},
      {"7 data bits", kSer2netGreeting + Sub({102, 7}), "7 data bits"},
      {"even parity", kSer2netGreeting + Sub({103, 3}), "parity"},
      {"one stop bit", kSer2netGreeting + Sub({104, 1}), "stop bits"},
      {"hardware flow control", kSer2netGreeting + Sub({105, 3}), "flow control"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ComPortClient client;
    std::string data;
    client.Receive(c.wire, data);
    EXPECT_NE(client.Refusal().find(c.reasonHas), std::string::npos) << client.Refusal();
    client.Receive(kPtyAnswers, data);
    EXPECT_FALSE(client.Ready());
  }
}

// A request the client declines is answered once, however often it comes,
// and again only after the server has turned the option off itself; a yes
// to what the client asked for needs no answer at all.
TEST(ComPortClient, EachOptionIsAnsweredOncePerChangeNotPerRequest) {
  Opened o;
  o.Receive(kPtyAnswers);
  o.client.TakeOutput();
  struct Case {
    const char* what;
    std::string wire;
    std::string answer;
  };
  const std::string willComPort = Bytes({255, 251, 44});
  const std::string doEcho = Bytes({255, 253, 1});
  std::string storm;
  for (int i = 0; i < 10000; ++i)
    storm += willComPort + doEcho + Bytes({255, 251, 0, 255, 253, 44});
  const Case kCases[] = {
      {"WILL 44 and DO 1, ten thousand times", storm, Bytes({255, 254, 44, 255, 252, 1})},
      {"still declined", willComPort + doEcho, ""},
      {"turned off, then asked again", Bytes({255, 252, 44}) + willComPort, Bytes({255, 254, 44})},
      {"DONT 1, then DO 1", Bytes({255, 254, 1}) + doEcho + doEcho, Bytes({255, 252, 1})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    o.Receive(c.wire);
    EXPECT_EQ(o.client.TakeOutput(), c.answer);
  }
  EXPECT_TRUE(o.client.Ready());
  EXPECT_EQ(o.data, "");
}

// The telnet library would inflate a stream the server calls compressed
// (COMPRESS2, option 86), agreed or not: 121 bytes of zlib make 100000 'A'.
// The client reads none of it and refuses the server.
TEST(ComPortClient, AStreamCompressedUnaskedIsRefusedAndNotRead) {
  Opened o;
  o.Receive(kPtyAnswers);
  ASSERT_TRUE(o.client.Ready());
  const std::string deflated = std::string(
                                   "\x78\xda\xed\xc1\x31\x01\x00\x00\x00\xc2\xa0\x6c\xeb\x5f\xca"
                                   "\x1a\x1e\x40\x01\x00\x00\x00",
                                   22) +
                               std::string(93, '\0') + std::string("\xaf\x06\xe2\x0c\x34\x6e", 6);
  o.Receive(Bytes({255, 250, 86, 255, 240}) + deflated);
  o.Receive("more");
  EXPECT_EQ(o.data, "");
  EXPECT_FALSE(o.client.Ready());
  EXPECT_NE(o.client.Refusal().find("compressed"), std::string::npos) << o.client.Refusal();
  EXPECT_TRUE(o.client.TakeLineError());
}

TEST(ComPortClient, EveryByteValueCrossesBothWaysWithIacDoubledOnTheWire) {
  Opened o;
  o.Receive(kPtyAnswers);
  o.client.TakeOutput();
  const std::string values = AllByteValues() + "\r\r\n\r" + std::string(3, '\xFF') + "\r";
  std::string wire;
  for (const char c : values) {
    wire += c;
    if (c == '\xFF') wire += c;
  }
  o.client.Send(values);
  EXPECT_EQ(o.client.TakeOutput(), wire) << "no NUL after CR, IAC doubled, nothing else";
  o.Receive(wire);
  EXPECT_EQ(o.data, values);
  // A CR NUL from the server is data too in binary mode.
  o.data.clear();
  o.Receive(Bytes({13, 0, 13, 10}));
  EXPECT_EQ(o.data, Bytes({13, 0, 13, 10}));
}

TEST(ComPortClient, AnAnswerSplitAnywhereInTheStreamIsStillRead) {
  const std::string wire = kPtyAnswers + "ZEV" + Bytes({255, 255}) + Sub({107, 0x30});
  for (std::size_t cut = 1; cut < wire.size(); ++cut) {
    SCOPED_TRACE(cut);
    Opened o;
    o.Receive(wire.substr(0, cut));
    o.Receive(wire.substr(cut));
    EXPECT_TRUE(o.client.Ready());
    EXPECT_EQ(o.data, "ZEV\xFF");
    EXPECT_TRUE(o.client.Dsr());
  }
}

TEST(ComPortClient, TheFarLinesModemStateAsNotified) {
  Opened o;
  // A server that raised DTR has modem lines to report.
  o.Receive(Sub({101, 0, 0, 0x25, 0x80}) + Sub({102, 8}) + Sub({103, 1}) + Sub({104, 2}) +
            Sub({105, 1}) + Sub({105, 8}) + Sub({105, 11}) + Sub({105, 8}));
  ASSERT_TRUE(o.client.Ready());
  EXPECT_TRUE(o.client.HasModemLines());
  EXPECT_FALSE(o.client.Dsr()) << "DSR before any notification";
  struct Case {
    int state;
    bool cts;
    bool dsr;
  };
  const Case kCases[] = {{0x30, true, true},
                         {0x20, false, true},
                         {0x11, true, false},
                         {0xC2, false, false},
                         {0xB3, true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.state);
    o.Receive(Sub({107, c.state}));
    EXPECT_EQ(o.client.Cts(), c.cts);
    EXPECT_EQ(o.client.Dsr(), c.dsr);
  }
}

TEST(ComPortClient, ALineErrorOnTheFarLineIsReportedOnce) {
  struct Case {
    int lineState;
    bool error;
  };
  // Break, framing, parity and overrun are errors; data ready, the empty
  // transmitter and a time-out are not.
  const Case kCases[] = {{0x10, true},  {0x08, true},  {0x04, true}, {0x02, true},
                         {0x01, false}, {0x60, false}, {0x80, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lineState);
    Opened o;
    o.Receive(kPtyAnswers);
    EXPECT_FALSE(o.client.TakeLineError());
    o.Receive(Sub({106, c.lineState}));
    EXPECT_EQ(o.client.TakeLineError(), c.error);
    EXPECT_FALSE(o.client.TakeLineError());
  }
}

}  // namespace
}  // namespace zev
