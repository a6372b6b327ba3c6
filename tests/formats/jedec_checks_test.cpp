#include "formats/jedec_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/jedec_fixtures.h"

namespace zev {
namespace {

using K = JedecCheckKind;

const JedecCheck& Find(const std::vector<JedecCheck>& checks, K kind) {
  for (const JedecCheck& check : checks) {
    if (check.kind == kind) return check;
  }
  throw std::logic_error("no such check");
}

// What one check should give; an empty text is not looked at.
struct Expected {
  K kind;
  bool passed;
  std::string fileSays = "";
  std::string computed = "";
};

void ExpectNamed(const std::vector<JedecCheck>& checks, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    const JedecCheck& check = Find(checks, e.kind);
    SCOPED_TRACE(std::string(check.Name()) + ": file says \"" + check.fileSays + "\", computed \"" +
                 check.computed + "\"");
    EXPECT_EQ(check.passed, e.passed);
    if (!e.fileSays.empty()) {
      EXPECT_EQ(check.fileSays, e.fileSays);
    }
    if (!e.computed.empty()) {
      EXPECT_EQ(check.computed, e.computed);
    }
  }
}

// Every check in order, the named ones as expected and all others passing.
void ExpectChecks(const std::vector<JedecCheck>& checks, const std::vector<Expected>& expected) {
  const K order[] = {K::kFrame,        K::kTransmissionChecksum,
                     K::kFuseChecksum, K::kFuseCount,
                     K::kDevice,       K::kFuseLines};
  ASSERT_EQ(checks.size(), std::size(order));
  for (std::size_t k = 0; k < checks.size(); ++k) {
    EXPECT_EQ(checks[k].kind, order[k]);
    const bool named = std::any_of(expected.begin(), expected.end(),
                                   [&](const Expected& e) { return e.kind == order[k]; });
    if (!named) {
      EXPECT_TRUE(checks[k].passed) << checks[k].Name() << ": file says \"" << checks[k].fileSays
                                    << "\", computed \"" << checks[k].computed << "\"";
    }
  }
  ExpectNamed(checks, expected);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("no " + from + " in the text");
  return text.replace(at, from.size(), to);
}

// The text up to `keep` characters behind the marker.
std::string CutAfter(const std::string& text, const std::string& marker, std::size_t keep) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) throw std::logic_error("no " + marker + " in the text");
  return text.substr(0, at + marker.size() + keep);
}

std::string EveryReplaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The text with the four digits behind the ETX replaced.
std::string WithTransmissionChecksum(std::string text, const std::string& digits) {
  return text.replace(text.find('\x03') + 1, 4, digits);
}

// Applies the edit to every text line that begins with "L".
std::string EveryFuseLine(const std::string& text,
                          const std::function<std::string(const std::string&)>& edit) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    end = end == std::string::npos ? text.size() : end + 2;
    const std::string line = text.substr(at, end - at);
    out += line.starts_with('L') ? edit(line) : line;
    at = end;
  }
  return out;
}

class JedecChecksOnFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::JedecFixtureFolder();
    ZEV_SKIP_WITHOUT_FIXTURES(folder_, "shared/fixtures/jedec above the tests");
  }
  std::string Text(const char* name) const { return test::Slurp(*folder_ / name); }

  std::optional<std::filesystem::path> folder_;
};

TEST_F(JedecChecksOnFixtures, TheCompilersFilesForTheirBoard) {
  struct Case {
    const char* file;
    BoardModel model;
    std::vector<Expected> expected;
  };
  // The sums are those the files carry (shared/fixtures/jedec/SOURCES.md).
  const Case kCases[] = {
      {"M130.JED",
       BoardModel::k130,
       {{K::kFrame, true, "STX at offset 202, ETX at offset 21372"},
        {K::kTransmissionChecksum, true, "80AA", "80AA"},
        {K::kFuseChecksum, true, "94BA", "94BA"},
        {K::kFuseCount, true, "15552", "15552"},
        {K::kDevice, true, "MACH130", "MACH130"},
        {K::kFuseLines, true}}},
      // The C sum is right only with the E bits behind the fuses: over the
      // fuses alone it would be 8D4C.
      {"M131.JED",
       BoardModel::k131,
       {{K::kTransmissionChecksum, true, "99C6", "99C6"},
        {K::kFuseChecksum, true, "9444", "9444"},
        {K::kDevice, true, "MACH131", "MACH131"}}},
      {"CNTCASE.JED",
       BoardModel::k131,
       {{K::kTransmissionChecksum, true, "EE13", "EE13"},
        {K::kFuseChecksum, true, "ABB4", "ABB4"}}},
      // A MACH111: 7724 fuses in 152 lines, the first of 39 states. Its E
      // bits start in the middle of a word.
      {"U1.JED",
       BoardModel::k131,
       {{K::kTransmissionChecksum, true, "EE7E", "EE7E"},
        {K::kFuseChecksum, true, "2AF4", "2AF4"},
        {K::kFuseCount, false, "7724", "15552"},
        {K::kDevice, false, "MACH111", "MACH131"},
        // Column 48 of the first line, a blank, stands for fuse 40, the
        // second state of the line L00039.
        {K::kFuseLines, false, "fuse line 1, column 48 gives 0", "1 (fuse 40)"}}},
      {"M130.JED", BoardModel::k131, {{K::kDevice, false, "MACH130", "MACH131"}}},
      {"M131.JED", BoardModel::k130, {{K::kDevice, false, "MACH131", "MACH130"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) +
                 (c.model == BoardModel::k131 ? " on a 131 board" : " on a 130 board"));
    ExpectChecks(CheckJedec(Text(c.file), c.model), c.expected);
  }
}

// The line of M130.JED with fuses 0 to 51, and two of its lines of zeros.
const std::string kM130Line0 = "L00000 0000000000100000000010000010101010100101010101010110*";
const std::string kZeros(52, '0');

TEST_F(JedecChecksOnFixtures, EditedFiles) {
  struct Case {
    const char* name;
    const char* file;
    BoardModel model;
    std::function<std::string(const std::string&)> edit;
    std::vector<Expected> expected;
  };
  const Case kCases[] = {
      // "0" to "1" adds 1 to the transmission sum; fuse 0 is bit 0 of word 0.
      {"one flipped fuse",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) {
         return Replaced(t, kM130Line0, "L00000 1" + kM130Line0.substr(8));
       },
       {{K::kTransmissionChecksum, false, "80AA", "80AB"},
        {K::kFuseChecksum, false, "94BA", "94BB"}}},
      {"the flipped fuse with its transmission checksum made right",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) {
         return WithTransmissionChecksum(Replaced(t, kM130Line0, "L00000 1" + kM130Line0.substr(8)),
                                         "80AB");
       },
       {{K::kFuseChecksum, false, "94BA", "94BB"}}},
      {"cut in the middle of a fuse line",
       "M131.JED",
       BoardModel::k131,
       [](const std::string& t) { return CutAfter(t, "L07776 ", 4); },
       // The fuses after the cut are the F0 default, as the blank lines convert.
       {{K::kFrame, false, "STX at offset 202, no ETX after it"},
        {K::kTransmissionChecksum, false, "not given"},
        {K::kFuseChecksum, false, "not given"},
        {K::kFuseLines, true, "153 fuse lines"}}},
      // "2" to "3" adds 1 to the sum.
      {"QF one more than the device has",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) {
         return WithTransmissionChecksum(Replaced(t, "QF15552*", "QF15553*"), "80AB");
       },
       {{K::kFuseCount, false, "15553", "15552"}}},
      {"another device named after the STX",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) {
         return WithTransmissionChecksum(Replaced(t, "\x02MACH130", "\x02MACH131"), "80AB");
       },
       {{K::kDevice, false, "MACH131", "MACH130"}}},
      {"transmission checksum 0000: none given",
       "M131.JED",
       BoardModel::k131,
       [](const std::string& t) { return WithTransmissionChecksum(t, "0000"); },
       {{K::kTransmissionChecksum, true, "0000", "99C6"}}},
      {"a wrong transmission checksum",
       "M131.JED",
       BoardModel::k131,
       [](const std::string& t) { return WithTransmissionChecksum(t, "99C7"); },
       {{K::kTransmissionChecksum, false, "99C7", "99C6"}}},
      // A sparse list that leaves the lines of zeros to F0 is the same fuse
      // array, but the conversion would take L00208 as the third line.
      {"sparse L fields relying on F0",
       "CNTCASE.JED",
       BoardModel::k131,
       [](const std::string& t) {
         return WithTransmissionChecksum(
             EveryFuseLine(t,
                           [](const std::string& line) {
                             return line.find(" " + kZeros + "*") == 6 ? std::string() : line;
                           }),
             "0000");
       },
       {{K::kFuseChecksum, true, "ABB4", "ABB4"},
        {K::kFuseLines, false, "fuse line 3, column 8 gives 1", "0 (fuse 104)"}}},
      // Folded after 20 states: the same fuse array, but the conversion
      // would read the first 20 states and blanks. Where the rest are all 0
      // that is the same; the first line where it is not is the fifth.
      {"L fields folded over two text lines",
       "M131.JED",
       BoardModel::k131,
       [](const std::string& t) {
         return WithTransmissionChecksum(EveryFuseLine(t,
                                                       [](const std::string& line) {
                                                         return line.substr(0, 27) + "\r\n " +
                                                                line.substr(27);
                                                       }),
                                         "0000");
       },
       {{K::kFuseChecksum, true, "9444", "9444"},
        {K::kFuseLines, false, "fuse line 5, column 28 gives 0", "1 (fuse 228)"}}},
      // Swapped lines keep their fuse numbers and the byte sum.
      {"two L fields swapped",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) {
         const std::string second = "L00052 0010100000000000000000000000000000000000000000000000*";
         return Replaced(t, kM130Line0 + "\r\n" + second, second + "\r\n" + kM130Line0);
       },
       {{K::kFuseLines, false, "fuse line 1, column 10 gives 1", "0 (fuse 2)"}}},
      {"two L fields on one text line",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) {
         return WithTransmissionChecksum(Replaced(t, kM130Line0 + "\r\n", kM130Line0), "0000");
       },
       // The second field goes with the first line: the second is L00104.
       {{K::kFuseLines, false, "fuse line 2, column 10 gives 0", "1 (fuse 54)"}}},
      // Outside the frame, so no checksum sees it; the conversion does.
      {"a preamble line beginning with L",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) { return Replaced(t, "TITLE:", "LOGIC OF THE BOARD\r\nTITLE:"); },
       // Its column 18 is the "D"; fuse 10 is the first "1" of L00000.
       {{K::kFuseLines, false, "fuse line 1, column 18 gives 0", "1 (fuse 10)"}}},
      // The conversion takes no 305th line: nothing differs.
      {"a 305th L item before the ETX",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) {
         return Replaced(t,
                         "\x03"
                         "80AA",
                         "L\r\n\x03"
                         "0000");
       },
       {{K::kFuseLines, true, "305 fuse lines", "fuses 0 to 15551 in place"}}},
      // The fuse list ends at the ETX: what follows is not converted.
      {"an L item after the ETX",
       "M130.JED",
       BoardModel::k130,
       [](const std::string& t) { return t + "L\r\n"; },
       {{K::kFuseLines, true, "304 fuse lines", "fuses 0 to 15551 in place"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectChecks(CheckJedec(c.edit(Text(c.file)), c.model), c.expected);
  }
}

// Layouts fitters write: the conversion gives the same image, so no check
// fails. The transmission sum is left "not given" where an edit changes it.
TEST_F(JedecChecksOnFixtures, EveryLegalLayoutOfTheFuseLinesPasses) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> edit;
  };
  const Case kCases[] = {
      {"blanks before the *", [](const std::string& line) { return Replaced(line, "*", "  *"); }},
      {"the * on the next line",
       [](const std::string& line) { return Replaced(line, "*\r\n", "\r\n*\r\n"); }},
      {"a tab after the fuse number",
       [](const std::string& line) { return line.substr(0, 6) + "\t" + line.substr(7); }},
      {"a tab and blanks, the * alone after a blank line",
       [](const std::string& line) {
         return Replaced(line.substr(0, 6) + "\t" + line.substr(7), "*\r\n", " \r\n\r\n  *\r\n");
       }},
  };
  for (const char* file : {"M130.JED", "M131.JED"}) {
    const BoardModel model = std::string(file) == "M131.JED" ? BoardModel::k131 : BoardModel::k130;
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(file) + ": " + c.name);
      const std::string text = WithTransmissionChecksum(EveryFuseLine(Text(file), c.edit), "0000");
      ExpectChecks(CheckJedec(text, model),
                   {{K::kFuseLines, true, "304 fuse lines", "fuses 0 to 15551 in place"}});
    }
  }
}

TEST_F(JedecChecksOnFixtures, FuseCountAndDeviceWhereverTheFileGivesThem) {
  struct Case {
    const char* name;
    const char* file;
    std::optional<BoardModel> model;
    std::function<std::string(const std::string&)> edit;
    std::vector<Expected> expected;
  };
  const auto removed = [](const std::string& from) {
    return [from](const std::string& t) {
      return WithTransmissionChecksum(Replaced(t, from, ""), "0000");
    };
  };
  const auto replaced = [](const std::string& from, const std::string& to) {
    return [from, to](const std::string& t) {
      return WithTransmissionChecksum(Replaced(t, from, to), "0000");
    };
  };
  const Case kCases[] = {
      {"no QF: the count not given",
       "M130.JED",
       BoardModel::k130,
       removed("QF15552*\r\n"),
       {{K::kFuseCount, true, "not given", "15552"}}},
      {"no QF on a file for another device still fails its other checks",
       "U1.JED",
       BoardModel::k131,
       removed("QF7724*\r\n"),
       // The E bits then go on from fuse 15552: the C sum no longer matches.
       {{K::kFuseCount, true, "not given"},
        {K::kFuseChecksum, false, "2AF4"},
        {K::kDevice, false, "MACH111", "MACH131"},
        {K::kFuseLines, false}}},
      {"the STX alone on its line",
       "U1.JED",
       BoardModel::k131,
       replaced("\x02MACH111", "\x02\r\nMACH111"),
       {{K::kFuseCount, false, "7724"},
        {K::kDevice, false, "MACH111", "MACH131"},
        {K::kFuseLines, false}}},
      {"the STX alone on its line, the right device",
       "M130.JED",
       BoardModel::k130,
       replaced("\x02MACH130", "\x02\r\n  MACH130"),
       {{K::kDevice, true, "MACH130", "MACH130"}}},
      {"a name with its package",
       "M131.JED",
       BoardModel::k131,
       replaced("\x02MACH131", "\x02MACH131 PLCC84"),
       {{K::kDevice, true, "MACH131 PLCC84", "MACH131"}}},
      {"a name with a package, another device",
       "U1.JED",
       BoardModel::k131,
       replaced("\x02MACH111", "\x02MACH111 PLCC44"),
       {{K::kFuseCount, false},
        {K::kDevice, false, "MACH111 PLCC44", "MACH131"},
        {K::kFuseLines, false}}},
      {"the device on the line of the first *",
       "M130.JED",
       BoardModel::k130,
       replaced("\x02MACH130\r\nFAMILY*", "\x02MACH130*"),
       {{K::kDevice, true, "MACH130"}}},
      {"no model: the device not compared",
       "M131.JED",
       std::nullopt,
       [](const std::string& t) { return t; },
       {{K::kDevice, true, "MACH131", ""}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<JedecCheck> checks = CheckJedec(c.edit(Text(c.file)), c.model);
    ExpectChecks(checks, c.expected);
    if (!c.model) {
      EXPECT_EQ(checks[4].computed, "");
    }
  }
}

TEST_F(JedecChecksOnFixtures, TheTransmissionSumIsOfTheBytesAsTheyAreWhateverTheLineEnds) {
  const std::string crlf = Text("M130.JED");
  const std::string lf = EveryReplaced(crlf, "\r\n", "\n");
  // Each CR between STX and ETX leaves the sum: 13 each.
  const std::size_t stx = crlf.find('\x02');
  const std::size_t etx = crlf.find('\x03');
  const auto crs = static_cast<unsigned long>(std::count(
      crlf.begin() + static_cast<long>(stx), crlf.begin() + static_cast<long>(etx), '\r'));
  const unsigned long lfSum = (0x80AA - 13 * crs) & 0xFFFF;
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04lX", lfSum);

  ExpectChecks(CheckJedec(lf, BoardModel::k130),
               {{K::kTransmissionChecksum, false, "80AA", digits}});
  ExpectChecks(
      CheckJedec(WithTransmissionChecksum(lf, digits), BoardModel::k130),
      {{K::kTransmissionChecksum, true, digits, digits}, {K::kFuseChecksum, true, "94BA", "94BA"}});
}

// A made-up device of 20 fuses; the transmission checksum is left at 0000.
std::string SmallFile(const std::string& fields) {
  return "\x02MACH130\r\n*QF20*" + fields + "\x03" + "0000";
}

TEST(JedecChecks, FuseChecksumOfSmallArrays) {
  struct Case {
    const char* name;
    std::string text;
    Expected expected;
  };
  // Fuses 0 to 19: words 1011 0000 (0x0D), 1111 1111 (0xFF), 0001 (0x08);
  // each word's first fuse is its lowest bit.
  const std::string kFuses = "F0*L0 10110000 11111111\r\n 0001*";
  const Case kCases[] = {
      {"the sum of the words",
       SmallFile(kFuses + "C0114*"),
       {K::kFuseChecksum, true, "0114", "0114"}},
      {"lower-case digits",
       SmallFile("F0*L0 1011000011111111 0001*C0114*"),
       {K::kFuseChecksum, true, "0114", "0114"}},
      // E bits 1001 fill bits 4 to 7 of the third word: 0x08 + 0x10 + 0x80.
      {"E bits go on in the last fuse's word",
       SmallFile(kFuses + "E1001*C01a4*"),
       {K::kFuseChecksum, true, "01a4", "01A4"}},
      // Fuses 0 to 3 given, 4 to 19 at F1: 0xFD, 0xFF, 0x0F.
      {"fuses no L field gives take the F default",
       SmallFile("F1*L0 1011*C020B*"),
       {K::kFuseChecksum, true, "020B", "020B"}},
      {"no F field: the unlisted fuses are 0",
       SmallFile("L4 1*C0010*"),
       {K::kFuseChecksum, true, "0010", "0010"}},
      {"a wrong sum", SmallFile(kFuses + "C0115*"), {K::kFuseChecksum, false, "0115", "0114"}},
      {"no C field", SmallFile(kFuses), {K::kFuseChecksum, false, "not given", "0114"}},
      {"a state other than 0 and 1",
       SmallFile("F0*\r\nL0 10X1*C0000*"),
       {K::kFuseChecksum, false, "0000", "L field on text line 3 has a state other than 0 and 1"}},
      {"fuses past QF",
       SmallFile("F0*L16 10101*C0000*"),
       {K::kFuseChecksum, false, "0000", "L field on text line 2 runs past the last fuse"}},
      {"an F that is no state",
       SmallFile("F2*C0000*"),
       {K::kFuseChecksum, false, "0000", "F field on text line 2 is neither 0 nor 1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectNamed(CheckJedec(c.text, BoardModel::k130), {c.expected});
  }
}

// A fuse array the file does not define leaves the lines nothing to be
// compared with: the reason, and nothing computed.
TEST(JedecChecks, FuseLinesOfAnArrayThatIsNone) {
  const std::vector<JedecCheck> checks =
      CheckJedec(SmallFile("F0*\r\nL0 10X1*C0000*"), BoardModel::k130);
  ExpectNamed(checks,
              {{K::kFuseLines, false, "L field on text line 3 has a state other than 0 and 1"}});
  EXPECT_EQ(Find(checks, K::kFuseLines).computed, "");
}

TEST(JedecChecks, FrameAndDevice) {
  struct Case {
    const char* name;
    std::string text;
    BoardModel model;
    std::vector<Expected> expected;
  };
  const Case kCases[] = {
      {"no STX",
       "MACH130*QF20*\x03"
       "0000",
       BoardModel::k130,
       {{K::kFrame, false, "no STX"},
        {K::kTransmissionChecksum, false, "not given", "no STX ... ETX to sum"},
        {K::kDevice, true, "not given", "MACH130"}}},
      {"no checksum behind the ETX",
       "\x02MACH130*\x03",
       BoardModel::k130,
       {{K::kFrame, true, "STX at offset 0, ETX at offset 9"},
        {K::kTransmissionChecksum, false, "not given"}}},
      // STX M A C H 1 3 0 * ETX: 2 + 77 + 65 + 67 + 72 + 49 + 51 + 48 + 42 + 3.
      {"the smallest frame",
       "\x02MACH130*\x03"
       "01DC",
       BoardModel::k130,
       {{K::kTransmissionChecksum, true, "01DC", "01DC"}}},
      {"a device name with a suffix",
       "\x02 MACH131-15 \r\nDESIGN*\x03",
       BoardModel::k131,
       {{K::kDevice, true, "MACH131-15", "MACH131"}}},
      {"a longer number is another device",
       "\x02MACH1310*\x03",
       BoardModel::k131,
       {{K::kDevice, false, "MACH1310", "MACH131"}}},
      {"the name on the line after the STX",
       "\x02\r\nDESIGN*\x03",
       BoardModel::k131,
       {{K::kDevice, false, "DESIGN", "MACH131"}}},
      {"no name before the first *",
       "\x02\r\n *QF20*\x03",
       BoardModel::k131,
       {{K::kDevice, true, "not given"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectNamed(CheckJedec(c.text, c.model), c.expected);
  }
}

TEST(JedecCheckLine, ComputedForSumsExpectedForWhatTheDeviceNeeds) {
  struct Case {
    JedecCheck check;
    std::string line;
  };
  const Case kCases[] = {
      {{K::kFuseChecksum, "1234", "5678", false},
       "fuse checksum: FAILED, file says 1234, computed 5678"},
      {{K::kTransmissionChecksum, "not given", "no STX ... ETX to sum", false},
       "transmission checksum: FAILED, no STX ... ETX to sum"},
      {{K::kFuseCount, "not given", "15552", true},
       "fuse count: ok, not in the file, expected 15552"},
      {{K::kFuseCount, "7724", "15552", false},
       "fuse count: FAILED, file says 7724, expected 15552"},
      {{K::kDevice, "MACH111 PLCC44", "MACH131", false},
       "device: FAILED, file says MACH111 PLCC44, expected MACH131"},
      {{K::kDevice, "MACH131", "", true}, "device: not compared (no board and no --model)"},
      {{K::kFrame, "no STX", "an STX, then an ETX", false},
       "STX ... ETX frame: FAILED, no STX, expected an STX, then an ETX"},
      {{K::kFuseLines, "fuse line 304, column 43 gives 0", "1 (fuse 15551)", false},
       "fuse lines: FAILED, fuse line 304, column 43 gives 0, expected 1 (fuse 15551)"},
      {{K::kFuseLines, "304 fuse lines", "fuses 0 to 15551 in place", true},
       "fuse lines: ok, 304 fuse lines, fuses 0 to 15551 in place"},
      {{K::kFuseLines, "L field on text line 3 has a state other than 0 and 1", "", false},
       "fuse lines: FAILED, L field on text line 3 has a state other than 0 and 1"},
      {{K::kFuseChecksum, "0000", "L field on text line 1234567 has a state other than 0 and 1",
        false},
       "fuse checksum: FAILED, L field on text line 1234567 has a state other than 0 ..."},
      // A value as long as a file may write it is cut.
      {{K::kFuseChecksum, std::string(100, '7'), "5678", false},
       "fuse checksum: FAILED, file says 777777777777777777777..., computed 5678"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(JedecCheckLine(c.check), c.line);
    EXPECT_LE(JedecCheckLine(c.check).size(), 80u);
  }
}

}  // namespace
}  // namespace zev
