// Every exchange of the protocol table has a board answer, and the faults that
// apply to every command (wrong echo, stray byte, silence) touch only the
// command they name. Random input never leaves the board stuck.
#include <gtest/gtest.h>

#include <random>

#include "link/protocol.h"
#include "sim/board.h"
#include "tests/sim/host.h"

namespace zev::sim {
namespace {

using test::Host;
using test::Repeat;

BoardConfig FullBoard() {
  BoardConfig config;
  config.epr1 = PatternEprom(EpromType::k27C64);
  config.epr2 = BlankEprom(EpromType::k27C64);
  return config;
}

TEST(BoardExchanges, EveryCommandOfTheTableIsAnswered) {
  struct Rule {
    std::string_view sent;  // as in the protocol table
    std::string setup;      // bytes that bring the board to the exchange
    std::string bytes;      // the exchange's own bytes
    bool answered;          // whether the board answers them
  };
  const std::string block64 = Repeat('\xFF', 64);
  const std::string block72 = Repeat('\x0F', 72);
  const Rule kRules[] = {
      {"?", "", "?", true},
      {"S", "", "S", true},
      {"P", "", "P", true},
      {"2 after P", "P", "2", true},
      {"64-byte EPROM block", "P2", block64, true},
      {"O after a checksum", "P2" + block64, "O", true},
      {"N after a checksum", "P2" + block64, "N", false},
      {"V", "", "V", true},
      {"1, 2 or M after V", "V", "1", true},
      {"L", "", "L", true},
      {"1 or 2 after L", "L", "2", true},
      {"M after L", "L", "M", true},
      {"M after P", "P", "M", true},
      {"R after P", "P", "R", true},
      {"72-value MACH block", "PM", block72, true},
      {"E", "", "E", true},
  };
  for (const protocol::Exchange& exchange : protocol::kExchanges) {
    SCOPED_TRACE(exchange.sent);
    const Rule* rule = nullptr;
    for (const Rule& r : kRules) {
      if (r.sent == exchange.sent) {
        rule = &r;
      }
    }
    ASSERT_NE(rule, nullptr) << "no board rule for this exchange";
    for (const int model : {130, 131}) {
      BoardConfig config = FullBoard();
      config.model = model;
      Host host(config);
      host.Send(rule->setup);
      EXPECT_EQ(!host.Send(rule->bytes).empty(), rule->answered) << model;
    }
  }
  EXPECT_EQ(std::size(kRules), protocol::kExchanges.size());
}

// How to reach each named command, and where its echo stands in the answer.
struct Command {
  std::string name;
  std::string setup;   // sent first, answers ignored
  std::string bytes;   // the command itself
  std::string answer;  // the normal answer to `bytes`
};

std::vector<Command> Commands() {
  return {
      {"?", "", "?", "?"},
      {"S", "", "S", "SZEV130 V2.001"},
      {"P", "", "P", "P"},
      {"P2", "P", "2", "21O1"},
      {"PM", "P", "M", "MOG"},
      {"PR", "P", "R", "ROG"},
      {"V", "", "V", "V"},
      {"V1", "V", "1", "11N0000"},
      {"V2", "V", "2", "21O"},
      {"VM", "V", "M", "MO"},
      {"L", "", "L", "L"},
      {"L1", "L", "1", "11" + PatternEprom(EpromType::k27C64).contents + "F000"},
      {"L2", "L", "2", "21" + Repeat('\xFF', 8192) + "E000"},
      {"LM", "L", "M", "M" + Repeat('\x0F', 4392) + "0158"},
      {"E", "", "E", "EO"},
  };
}

TEST(BoardExchanges, NormalAnswers) {
  for (const Command& command : Commands()) {
    SCOPED_TRACE(command.name);
    Host host(FullBoard());
    host.Send(command.setup);
    EXPECT_EQ(host.Send(command.bytes), command.answer);
  }
}

TEST(BoardExchanges, EchoFaultsTouchOnlyTheirCommand) {
  for (const Command& target : Commands()) {
    SCOPED_TRACE(target.name);
    BoardConfig wrong = FullBoard();
    wrong.faults.wrongEcho[target.name] = '*';
    BoardConfig stray = FullBoard();
    stray.faults.strayByteAfter[target.name] = '#';
    BoardConfig silent = FullBoard();
    silent.faults.silentAfter = target.name;
    Host wrongHost(wrong);
    Host strayHost(stray);
    Host silentHost(silent);
    for (const Command& command : Commands()) {
      SCOPED_TRACE(command.name);
      const bool hit = command.name == target.name;
      std::string answer = command.answer;
      for (Host* host : {&wrongHost, &strayHost, &silentHost}) {
        host->Send(command.setup);
      }
      EXPECT_EQ(wrongHost.Send(command.bytes), hit ? "*" + answer.substr(1) : answer);
      EXPECT_EQ(strayHost.Send(command.bytes),
                hit ? answer.substr(0, 1) + "#" + answer.substr(1) : answer);
      // Silenced "P", "V" or "L" never lead to their second command.
      const bool cutOff = command.setup == target.bytes && target.setup.empty();
      EXPECT_EQ(silentHost.Send(command.bytes), hit ? answer.substr(0, 1) : cutOff ? "" : answer);
      // A silenced command is over: the board takes the next byte as a command.
      if (hit) {
        EXPECT_TRUE(silentHost.board.Idle());
      }
      // Leave a programming run so the next command starts from idle.
      for (Host* host : {&wrongHost, &strayHost, &silentHost}) {
        if (!host->board.Idle()) {
          host->Send(Repeat('N', 73));
        }
        ASSERT_TRUE(host->board.Idle());
      }
    }
  }
}

TEST(BoardExchanges, RandomBytesNeverLeaveTheBoardStuck) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> byte(0, 255);
  // Commands are frequent in real traffic; weight them so every state is visited.
  const std::string common = "SP2MRVL1?EON";
  for (const int model : {130, 131}) {
    SCOPED_TRACE(model);
    BoardConfig config = FullBoard();
    config.model = model;
    config.baud = model == 131 ? 9600 : 0;
    config.faults.eraseFailures = 1;
    Host host(config);
    for (int i = 0; i < 50000; ++i) {
      const int b = byte(random);
      const char c =
          b < 128 ? common[static_cast<std::size_t>(b) % common.size()] : static_cast<char>(b);
      host.board.Receive(c, host.now);
      host.now += byte(random);
      host.board.TakeDue(host.now);
    }
    // 72 bytes end any block, the 73rd refuses its checksum.
    host.Send(Repeat('N', 73));
    EXPECT_TRUE(host.board.Idle());
    EXPECT_EQ(host.Send("S"), "SZEV13" + std::to_string(model % 10) + " V2.001");
    EXPECT_EQ(host.board.Mach().size(), 4392u);
    EXPECT_EQ(host.board.Epr2().contents.size(), 8192u);
  }
}

}  // namespace
}  // namespace zev::sim
