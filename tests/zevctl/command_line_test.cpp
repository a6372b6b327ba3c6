#include "zevctl/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev::ctl {
namespace {

using engine::Device;

TEST(CommandLine, TheRequestAsTyped) {
  const CommandLine line =
      ParseCommandLine({"-p", "1", "program", "mach", "X.JED", "--protect", "-p", "/dev/ttyUSB3",
                        "-t", "2.5", "--json", "-q", "--log", "run.log", "--force"});
  ASSERT_TRUE(line.request.has_value()) << line.err;
  const Request& r = *line.request;
  EXPECT_EQ(r.command, Command::kProgram);
  EXPECT_EQ(r.device, Device::kMach);
  EXPECT_EQ(r.file, "X.JED");
  EXPECT_EQ(r.ports, (std::vector<std::string>{"1", "/dev/ttyUSB3"}));
  EXPECT_EQ(r.timeout, 2500000);
  EXPECT_TRUE(r.protect && r.json && r.quiet && r.force);
  EXPECT_EQ(r.log, "run.log");
  EXPECT_EQ(r.words, "program mach");
}

TEST(CommandLine, DefaultsArePortTwoAndFiveSeconds) {
  const CommandLine line = ParseCommandLine({"identify"});
  ASSERT_TRUE(line.request.has_value());
  EXPECT_EQ(line.request->ports, std::vector<std::string>{"2"});
  EXPECT_EQ(line.request->timeout, 5000000);
  EXPECT_FALSE(line.request->format.has_value());
  EXPECT_FALSE(line.request->log.has_value());
}

TEST(CommandLine, ConvertWithAModelNeedsNoBoard) {
  const CommandLine line = ParseCommandLine({"convert", "A.JED", "B.MAC", "--model", "131"});
  ASSERT_TRUE(line.request.has_value());
  EXPECT_EQ(line.request->image, "B.MAC");
  EXPECT_EQ(line.request->model, engine::BoardModel::k131);
  EXPECT_FALSE(NeedsBoard(*line.request));
  EXPECT_TRUE(NeedsBoard(*ParseCommandLine({"convert", "A.JED"}).request));
  // check compares the device with the board's model unless --model gives it.
  EXPECT_TRUE(NeedsBoard(*ParseCommandLine({"check", "A.JED"}).request));
  EXPECT_FALSE(NeedsBoard(*ParseCommandLine({"check", "A.JED", "--model", "130"}).request));
}

TEST(CommandLine, BaseIsHexadecimalAfter0xOrDecimal) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::uint64_t> base;
  };
  const Case kCases[] = {
      {{"program", "epr2", "F.S19", "--base", "0x8000"}, 0x8000},
      {{"verify", "epr1", "F.HEX", "--base", "0XC000"}, 0xC000},
      {{"read", "epr1", "F.HEX", "--base", "57344"}, 0xE000},
      {{"program", "epr2", "F.S19", "--base", "0"}, 0},
      {{"program", "epr2", "F.S19", "--base", "0xFFFF8000"}, 0xFFFF8000},
      {{"program", "epr2", "F.S19"}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.back());
    const CommandLine line = ParseCommandLine(c.args);
    ASSERT_TRUE(line.request.has_value()) << line.err;
    EXPECT_EQ(line.request->base, c.base);
  }
  // Past the highest, another radix, a sign, no digits, on a command without images.
  for (const char* bad : {"0xFFFF8001", "8000h", "0o17", "-1", "0x", "", "1e4"}) {
    SCOPED_TRACE(bad);
    const CommandLine line = ParseCommandLine({"program", "epr2", "F.S19", "--base", bad});
    EXPECT_FALSE(line.request.has_value());
    EXPECT_EQ(line.status, 2);
  }
  EXPECT_EQ(ParseCommandLine({"blank", "epr1", "--base", "0"}).status, 2);
}

TEST(CommandLine, ProtectionForA130BoardIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", "A.JED", "--model", "130", "--protect"},
        std::vector<std::string>{"convert", "A.JED", "--protect", "--model", "130"}}) {
    const CommandLine line = ParseCommandLine(args);
    EXPECT_FALSE(line.request.has_value());
    EXPECT_EQ(line.status, 2);
    EXPECT_EQ(line.err, "zevctl: the 130 board has no protection\n");
  }
  EXPECT_TRUE(ParseCommandLine({"convert", "A.JED", "--model", "131", "--protect"}).request);
}

TEST(CommandLine, UsageErrorsEndWithStatusTwo) {
  const std::vector<std::vector<std::string>> kCases = {
      {},
      {"read"},
      {"read", "epr3", "X.BIN"},
      {"program", "epr1", "X.BIN"},
      {"erase", "epr2"},
      {"blank", "epr1", "extra"},
      {"-t", "0", "identify"},
      {"-f", "elf", "read", "epr1", "X"},
      {"convert", "A.JED", "--model", "132"},
      {"-p", "1", "-p", "2", "read", "epr1", "X.BIN"},
      {"frobnicate"},
  };
  for (const auto& args : kCases) {
    SCOPED_TRACE(args.empty() ? "nothing" : args.front());
    const CommandLine line = ParseCommandLine(args);
    EXPECT_FALSE(line.request.has_value());
    EXPECT_EQ(line.status, 2);
    EXPECT_FALSE(line.err.empty());
  }
}

TEST(CommandLine, HelpListsEveryCommandAndOption) {
  const CommandLine line = ParseCommandLine({"--help"});
  EXPECT_EQ(line.status, 0);
  EXPECT_FALSE(line.request.has_value());
  for (const char* word : {"identify",
                           "read epr1|epr2 FILE",
                           "read mach FILE",
                           "blank epr1|epr2|mach",
                           "program epr2 FILE",
                           "program mach FILE [--protect]",
                           "verify epr1|epr2|mach FILE",
                           "erase mach",
                           "convert JED [MAC] [--model 130|131] [--protect]",
                           "check JED",
                           "-p,--port",
                           "-t,--timeout",
                           "-f,--format",
                           "-q,--quiet",
                           "--json",
                           "--log",
                           "--force",
                           "-h,--help",
                           "-V,--version",
                           "Exit status"}) {
    EXPECT_NE(line.out.find(word), std::string::npos) << word;
  }
  const CommandLine version = ParseCommandLine({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(kVersion) + "\n");
}

}  // namespace
}  // namespace zev::ctl
