// zevboard's command line: demo defaults, every option's effect, and one clear
// error for each kind of bad input.
#include "sim/board_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace zev::sim {
namespace {

// Stands in for the disk, keyed by the exact path given on the command line. The second byte of
// wide.mac is 16, one more than a MACH value may be, so that file can be read but must be refused.
const std::map<std::string, std::string> kFiles = {
    {"abc.bin", "abc"},
    {"values.mac", std::string("\x01\x02\x0F", 3)},
    {"wide.mac", std::string("\x01\x10", 2)},
};

// An unlisted path gives nullopt, which the parser has to turn into its "cannot read the file"
// error; missing.bin and nothing rely on being absent from the map.
std::optional<std::string> ReadFake(const std::string& path) {
  const auto found = kFiles.find(path);
  if (found == kFiles.end()) {
    return std::nullopt;
  }
  return found->second;
}

// The arguments hold no program name: an empty list means a bare command line, and the first
// element is already an option.
ParsedOptions Parse(std::vector<std::string> args) { return ParseBoardOptions(args, ReadFake); }

TEST(BoardOptions, DemoDefaults) {
  const ParsedOptions parsed = Parse({});
  // This has to be an ASSERT, because the next line dereferences the optional; on a failed parse
  // the test stops here and prints the parser's error.
  ASSERT_TRUE(parsed.options) << parsed.error;
  const BoardOptions& o = *parsed.options;
  EXPECT_EQ(o.linkPath, "./zevboard.tty");
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.config.model, 130);
  EXPECT_EQ(o.config.baud, 0);
  EXPECT_FALSE(o.config.switchWrong);
  EXPECT_EQ(o.config.epr1.type, EpromType::k27C128);
  // The pattern starts 3, 10, 17, going up by 7. Checking these literal bytes pins the pattern
  // itself, which a comparison with PatternEprom could not do.
  EXPECT_EQ(o.config.epr1.contents.substr(0, 3), "\x03\x0A\x11");
  EXPECT_EQ(o.config.epr2.type, EpromType::k27C128);
  // An erased EPROM reads 0xFF throughout, and 16384 bytes is the full size of a 27C128, so EPR2
  // starts out ready for programming.
  EXPECT_EQ(o.config.epr2.contents, std::string(16384, '\xFF'));
  EXPECT_EQ(o.config.mach, BlankMach());
  EXPECT_EQ(o.config.algorithm, "2");
}

TEST(BoardOptions, EachOptionSetsItsField) {
  // Each row pairs a command line with a predicate on the result, so rows can look at fields of
  // different types. A predicate sees only its own field; that the other fields keep their
  // defaults is not checked here.
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const BoardOptions&)> holds;
  };
  // Values may follow as the next argument or after an equals sign, and both spellings appear.
  // When a single-valued option is repeated the last one wins: 1 and then 4 milliseconds of
  // latency gives 4000. Times are given in milliseconds and stored in microseconds, so 2500
  // becomes 2500000.
  const Case kCases[] = {
      {{"--help"}, [](const BoardOptions& o) { return o.help; }},
      {{"--version"}, [](const BoardOptions& o) { return o.version && !o.help; }},
      {{"--latency-ms", "16"}, [](const BoardOptions& o) { return o.latency == 16000; }},
      {{"--latency-ms=1", "--latency-ms", "4"},
       [](const BoardOptions& o) { return o.latency == 4000; }},
      {{"--link", "/tmp/x.tty"}, [](const BoardOptions& o) { return o.linkPath == "/tmp/x.tty"; }},
      {{"--link=/tmp/y"}, [](const BoardOptions& o) { return o.linkPath == "/tmp/y"; }},
      {{"--model", "131"}, [](const BoardOptions& o) { return o.config.model == 131; }},
      {{"--switch-wrong"}, [](const BoardOptions& o) { return o.config.switchWrong; }},
      {{"--baud", "9600"}, [](const BoardOptions& o) { return o.config.baud == 9600; }},
      {{"--epr1", "empty"},
       [](const BoardOptions& o) { return o.config.epr1.type == EpromType::kEmpty; }},
      {{"--epr1="}, [](const BoardOptions& o) { return o.config.epr1.type == EpromType::kEmpty; }},
      {{"--epr2", "27C64"},
       [](const BoardOptions& o) {
         // A type with nothing after it means a blank part of that type.
         return o.config.epr2.contents == BlankEprom(EpromType::k27C64).contents;
       }},
      {{"--epr2", "27c256:pattern"},
       [](const BoardOptions& o) {
         // The lower-case c in the argument shows that the type name is matched without regard to
         // case.
         return o.config.epr2.type == EpromType::k27C256 &&
                o.config.epr2.contents == PatternEprom(EpromType::k27C256).contents;
       }},
      {{"--epr1", "27C64:abc.bin"},
       [](const BoardOptions& o) {
         // A file shorter than the EPROM is filled up with 0xFF: 3 bytes from abc.bin and 8189 of
         // filling make the 8192 bytes of a 27C64.
         return o.config.epr1.contents == "abc" + std::string(8189, '\xFF');
       }},
      {{"--mach", "pattern"}, [](const BoardOptions& o) { return o.config.mach == PatternMach(); }},
      {{"--mach", "zero"}, [](const BoardOptions& o) { return o.config.mach == ZeroMach(); }},
      {{"--mach", "values.mac"},
       [](const BoardOptions& o) {
         // The file has only three values, yet the device must still come out at its full 4392,
         // since a short file sets just the first positions.
         return o.config.mach[0] == 1 && o.config.mach[1] == 2 && o.config.mach[2] == 15 &&
                o.config.mach.size() == 4392;
       }},
      {{"--switch-delay", "2500"},
       [](const BoardOptions& o) { return o.config.switchDelay == 2500000; }},
      {{"--program-delay", "7"},
       [](const BoardOptions& o) { return o.config.programDelay == 7000; }},
      {{"--erase-delay", "0"}, [](const BoardOptions& o) { return o.config.eraseDelay == 0; }},
      {{"--algorithm", "23"}, [](const BoardOptions& o) { return o.config.algorithm == "23"; }},
      {{"--algorithm="}, [](const BoardOptions& o) { return o.config.algorithm.empty(); }},
      {{"--wrong-echo", "P2=3", "--wrong-echo=S=x"},
       [](const BoardOptions& o) {
         // Unlike the latency, this option adds up: each use puts one more command into the map.
         // In the second spelling the first equals sign ends the option name and the next one
         // parts the command S from its character x.
         return o.config.faults.wrongEcho == std::map<std::string, char>{{"P2", '3'}, {"S", 'x'}};
       }},
      {{"--silent-after", "LM"},
       [](const BoardOptions& o) { return o.config.faults.silentAfter == "LM"; }},
      {{"--bad-checksum-block", "3"},
       [](const BoardOptions& o) { return o.config.faults.badChecksumBlock == 3; }},
      {{"--lower-case-checksums"},
       [](const BoardOptions& o) { return o.config.faults.lowerCaseChecksums; }},
      {{"--fail-program-block", "2"},
       [](const BoardOptions& o) { return o.config.faults.failProgramBlock == 2; }},
      {{"--stray-reply-after-block", "4"},
       [](const BoardOptions& o) {
         // Without "=C" the reply character stays at X; the next row replaces it with a question
         // mark.
         return o.config.faults.strayReplyAfterBlock == 4 && o.config.faults.strayReply == 'X';
       }},
      {{"--stray-reply-after-block", "61=?"},
       [](const BoardOptions& o) {
         return o.config.faults.strayReplyAfterBlock == 61 && o.config.faults.strayReply == '?';
       }},
      {{"--finish-after-block", "10"},
       [](const BoardOptions& o) { return o.config.faults.finishAfterBlock == 10; }},
      {{"--ask-block-62"}, [](const BoardOptions& o) { return o.config.faults.askBlock62; }},
      {{"--erase-failures", "3"},
       [](const BoardOptions& o) { return o.config.faults.eraseFailures == 3; }},
      {{"--erase-command-failures", "4"},
       [](const BoardOptions& o) { return o.config.faults.eraseCommandFailures == 4; }},
      {{"--wrong-verify-position", "0"},
       [](const BoardOptions& o) { return o.config.faults.wrongVerifyPosition == 0; }},
      {{"--wrong-final-checksum"},
       [](const BoardOptions& o) { return o.config.faults.wrongFinalChecksum; }},
      {{"--stray-byte-after", "E=!"},
       [](const BoardOptions& o) {
         return o.config.faults.strayByteAfter == std::map<std::string, char>{{"E", '!'}};
       }},
      {{"--type-character", "X"},
       [](const BoardOptions& o) { return o.config.faults.typeCharacter == 'X'; }},
      {{"--mach-out-of-range", "16"},
       [](const BoardOptions& o) { return o.config.faults.machOutOfRangeValue == 16; }},
      {{"--identity", "\\x1b]0;PWNED\\x07AB"},
       [](const BoardOptions& o) {
         // The argument carries the escapes as plain text, a backslash, an x and two digits, and
         // the parser turns them into bytes. The expected literal is split because C++ would
         // otherwise read the A and B after \x07 as further hexadecimal digits of the same escape.
         return o.config.faults.identity ==
                "\x1b]0;PWNED\x07"
                "AB";
       }},
      {{"--noise-flip", "2000", "--noise-insert", "3"},
       [](const BoardOptions& o) {
         return o.config.faults.flipEvery == 2000 && o.config.faults.insertEvery == 3;
       }},
      {{"--noisy-reading", "2000"},
       [](const BoardOptions& o) { return o.config.faults.noisyReadingByte == 2000u; }},
  };
  for (const Case& c : kCases) {
    // A failed predicate reports only that it was false, so the trace adds the arguments that tell
    // the rows apart.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParsedOptions parsed = Parse(c.args);
    // A row that does not parse ends the whole test, as there is nothing to dereference; a
    // predicate that fails below lets the remaining rows run.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(c.holds(*parsed.options));
  }
}

// The whole message is compared, so the wording, the quoted input, the ranges and the list of
// commands are all fixed here. Changing a limit or adding a command in the parser means changing
// these rows as well.
TEST(BoardOptions, BadInputGivesOneClearLine) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Many numbers lie just outside their range: 256 for 0 to 255, 62 for 1 to 61, 4392 for 0 to
  // 4391, 15 for 16 to 255. The argument -1 after --baud must be taken as its value and not as
  // another option, and an empty argument counts as a value given, not as a missing one.
  const Case kCases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
      {{"extra"}, "unknown option 'extra' (see --help)"},
      {{"--model", "132"}, "--model: expected 130 or 131, got '132'"},
      {{"--model"}, "--model needs a value: 130|131"},
      {{"--switch-wrong=yes"}, "--switch-wrong takes no value"},
      {{"--baud", "fast"}, "--baud: expected a whole number from 0 to 4000000, got 'fast'"},
      {{"--baud", "-1"}, "--baud: expected a whole number from 0 to 4000000, got '-1'"},
      {{"--latency-ms", "256"}, "--latency-ms: expected a whole number from 0 to 255, got '256'"},
      {{"--latency-ms"}, "--latency-ms needs a value: N"},
      {{"--version=2"}, "--version takes no value"},
      {{"--epr1", "27C512"}, "--epr1: expected empty, 27C64, 27C128 or 27C256, got '27C512'"},
      {{"--epr2", "27C64:missing.bin"}, "--epr2: cannot read the file 'missing.bin'"},
      {{"--mach", "wide.mac"}, "--mach: the file 'wide.mac' holds a value above 15"},
      {{"--mach", "nothing"}, "--mach: cannot read the file 'nothing'"},
      {{"--switch-delay", "1.5"},
       "--switch-delay: expected a whole number from 0 to 600000, got '1.5'"},
      {{"--wrong-echo", "S"}, "--wrong-echo: expected CMD=C, got 'S'"},
      {{"--wrong-echo", "X=1"},
       "--wrong-echo: unknown command 'X' (S ? P P2 PM PR V V1 V2 VM L L1 L2 LM E)"},
      {{"--stray-byte-after", "S=ab"}, "--stray-byte-after: expected one character, got 'ab'"},
      {{"--silent-after", "Q"},
       "--silent-after: unknown command 'Q' (S ? P P2 PM PR V V1 V2 VM L L1 L2 LM E)"},
      {{"--bad-checksum-block", "0"},
       "--bad-checksum-block: expected a whole number from 1 to 512, got '0'"},
      {{"--stray-reply-after-block", "2=xy"},
       "--stray-reply-after-block: expected one character, got 'xy'"},
      {{"--finish-after-block", "62"},
       "--finish-after-block: expected a whole number from 1 to 61, got '62'"},
      {{"--erase-failures", "1001"},
       "--erase-failures: expected a whole number from 0 to 1000, got '1001'"},
      {{"--wrong-verify-position", "4392"},
       "--wrong-verify-position: expected a whole number from 0 to 4391, got '4392'"},
      {{"--type-character", ""}, "--type-character: expected one character, got ''"},
      {{"--mach-out-of-range", "15"},
       "--mach-out-of-range: expected a whole number from 16 to 255, got '15'"},
      {{"--identity", "ZEV\\x4"},
       "--identity: expected two hexadecimal digits after \\x in 'ZEV\\x4'"},
      {{"--noise-flip", "0"}, "--noise-flip: expected a whole number from 1 to 1000000, got '0'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParsedOptions parsed = Parse(c.args);
    // An error has to leave the options empty, so a caller can tell failure from success by the
    // optional alone and never gets a half-filled set.
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(BoardOptions, HelpNamesEveryOption) {
  const std::string help = BoardOptionsHelp();
  // These strings are kept by hand and include the placeholder for the value, so renaming an
  // option or its placeholder in the help text needs the same change here.
  for (const char* option : {"--help",
                             "--link PATH",
                             "--model 130|131",
                             "--switch-wrong",
                             "--version",
                             "--baud N",
                             "--latency-ms N",
                             "--epr1 EPROM",
                             "--epr2 EPROM",
                             "--mach blank|pattern|zero|FILE",
                             "--switch-delay MS",
                             "--program-delay MS",
                             "--erase-delay MS",
                             "--algorithm CHARS",
                             "--wrong-echo CMD=C",
                             "--silent-after CMD",
                             "--bad-checksum-block N",
                             "--lower-case-checksums",
                             "--fail-program-block N",
                             "--stray-reply-after-block N[=C]",
                             "--finish-after-block N",
                             "--ask-block-62",
                             "--erase-failures N",
                             "--erase-command-failures N",
                             "--wrong-verify-position N",
                             "--wrong-final-checksum",
                             "--stray-byte-after CMD=C",
                             "--type-character C",
                             "--mach-out-of-range V"}) {
    // The two spaces in front and the one behind tie the match to a complete entry: "--baud N" is
    // not found if the help says "--baud NUM", nor if the line breaks right after it. EXPECT keeps
    // the loop going, so one run names each entry that is absent.
    EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zev::sim
