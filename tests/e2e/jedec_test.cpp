// The JEDEC conversion on both boards, from a real fuse file to the .MAC
// image, and that image programmed into the MACH and read back.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/e2e/e2e_test_support.h"
#include "tests/support/jedec_fixtures.h"

namespace zev::e2e {
namespace {

constexpr int kRows = 61;
constexpr int kRowCells = 72;

// The fuse lines of a JEDEC file: its text lines that begin with "L".
std::vector<std::string> FuseLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("L")) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The image in programming order P[r][j], worked out from the fuse lines:
// the four lines n, n + 76, n + 152, n + 228 give the four bits of a cell at
// column s (counted from 1); lines the file lacks give 0 bits.
std::vector<std::vector<int>> ProgrammingOrder(const std::vector<std::string>& lines) {
  const auto bit = [&](int n, int s) {
    if (static_cast<std::size_t>(n) >= lines.size()) return false;
    const std::string& line = lines[static_cast<std::size_t>(n)];
    return static_cast<int>(line.size()) >= s && line[static_cast<std::size_t>(s - 1)] == '1';
  };
  const auto nibble = [&](int n, int s) {
    return bit(n, s) + 2 * bit(n + 76, s) + 4 * bit(n + 152, s) + 8 * bit(n + 228, s);
  };
  std::vector<std::vector<int>> p(kRows, std::vector<int>(kRowCells, 15));
  for (int r = 0; r < 52; ++r) {
    for (int j = 0; j < kRowCells; ++j) p[r][j] = nibble(j, r + 8);
  }
  // Rows 52 to 60 keep 15 in positions 0 to 3 and 68 to 71; positions 4 to
  // 67 take lines 72 to 75, four columns each, every value four times.
  for (int g = 0; g < 9; ++g) {
    int j = 4;
    for (int n = 72; n <= 75; ++n) {
      for (int k = 0; k < 4; ++k) {
        for (int copy = 0; copy < 4; ++copy) p[52 + g][j++] = nibble(n, 8 + g + 9 * k);
      }
    }
  }
  return p;
}

int Complemented(int v) { return (15 - v) * 16 + v; }

// The converted file: 130 pairs (programming byte, expected value), in the
// plain form for rows 52 to 60; 131 bytes P * 16 + R; 0xFF up to the size.
std::string ConvertedFile(const std::vector<std::vector<int>>& p, bool is131, bool protection) {
  std::string file = std::string(is131 ? "ZEV131 " : "ZEV130 ") + (protection ? "O" : "N");
  for (int r = 0; r < kRows; ++r) {
    for (int j = 0; j < kRowCells; ++j) {
      const int value = p[r][j];
      const int expected = p[r][71 - j];
      if (is131) {
        file += static_cast<char>(value * 16 + expected);
      } else {
        file += static_cast<char>(r < 52 ? Complemented(value) : value);
        file += static_cast<char>(expected);
      }
    }
  }
  const std::size_t size = is131 ? 8192 : 16384;
  return file + Bytes(size - file.size(), 0xFF);
}

// What reading the MACH gives once the image is in it: the device holds the
// read order R[r][j] = P[r][71 - j].
std::string ReadBackFile(const std::vector<std::vector<int>>& p, bool is131, bool protection) {
  std::string file = is131 ? std::string("ZEV131 ") + (protection ? "O" : "N") : "ZEV130 N";
  for (int r = 0; r < kRows; ++r) {
    for (int j = 0; j < kRowCells; ++j) {
      if (is131) {
        file += static_cast<char>(p[r][j] * 16 + p[r][71 - j]);
      } else {
        file += static_cast<char>(Complemented(p[r][j]));
        file += static_cast<char>(p[r][71 - j]);
      }
    }
  }
  return file + (is131 ? Bytes(3792, 0x00) : Bytes(216, 0xFF));
}

std::string ReadBackChecksum(const std::vector<std::vector<int>>& p) {
  std::string values;
  for (int r = 0; r < kRows; ++r) {
    for (int j = 0; j < kRowCells; ++j) values += static_cast<char>(p[r][71 - j]);
  }
  return Checksum(values);
}

std::optional<std::string> Fixture(const std::string& name) {
  std::ifstream in(fs::path(ZEV_JEDEC_FIXTURES) / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr std::string_view kQuestion = " CONTINUER QUAND MEME ? (O/N) ";

// A file that fails a check stops the conversion with the question; O goes on.
testing::AssertionResult GoesOnPastTheWarning(Console& c) {
  if (auto asked = Appears(c, 22, 25, kQuestion); !asked) return asked;
  c.Type("o");
  return testing::AssertionSuccess();
}

class Jedec : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Boards, Jedec, testing::Values(130, 131), ModelName);

// The 131 run sets the protection first: the header carries it, and the
// board is programmed with it.
TEST_P(Jedec, ConvertsARealFuseFileThenProgramsAndReadsItBack) {
  const bool is131 = GetParam() == 131;
  const std::string name = is131 ? "M131" : "M130";
  const std::optional<std::string> jedec = Fixture(name + ".JED");
  ZEV_SKIP_WITHOUT_FIXTURES(jedec, ZEV_JEDEC_FIXTURES);
  const std::vector<std::string> lines = FuseLines(*jedec);
  ASSERT_EQ(lines.size(), 304u);
  const auto p = ProgrammingOrder(lines);

  Session s({"--model", std::to_string(GetParam()), "--mach", "zero"});
  Console& c = s.console;
  s.dir.Write(name + ".JED", *jedec);
  ASSERT_TRUE(MenuShown(c));
  if (is131) {
    c.Type("r");
    ASSERT_TRUE(Appears(c, 21, 28, "   [X]  PROTECTION MACH"));
  }
  c.Type("c");
  ASSERT_TRUE(Appears(c, 9, 30, PickerLine(name, "JED")));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" CONVERSION FICHIER JED -> BIN ", 33), {15, 1}));
  ASSERT_TRUE(Pick(c, name, "JED"));
  // The conversion returns to the menu without a key.
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(SameBytes(s.dir.Read(name + ".MAC"), ConvertedFile(p, is131, is131)));
  EXPECT_EQ(s.dir.Read(name + ".JED"), *jedec);

  c.Type("M");
  ASSERT_TRUE(Pick(c, name, "MAC"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 28, " ** PROGRAMMATION OK ** ", {14, 1}));
  EXPECT_TRUE(Shows(c, 15, 32, " CHEKSUM &H" + ReadBackChecksum(p) + " ", {7, 0}));
  ASSERT_TRUE(BackToMenu(c));
  c.Type("3");
  ASSERT_TRUE(EnterName(c, "back"));
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(SameBytes(s.dir.Read("BACK.MAC"), ReadBackFile(p, is131, is131)));
}

// The conversion takes milliseconds; its last screen, the saved name and
// " ** SAUVEGARDE ** ", still reaches the terminal before the menu returns.
TEST_P(Jedec, TheSavedScreenIsSeenBeforeTheMenuReturns) {
  Session s({"--model", std::to_string(GetParam())});
  Console& c = s.console;
  s.dir.Write("FUSES.JED", "L00000 1000*\r\n");
  ASSERT_TRUE(MenuShown(c));
  c.Type("c");
  ASSERT_TRUE(Appears(c, 9, 30, PickerLine("FUSES", "JED")));
  c.Press(Key::kEnter);
  ASSERT_TRUE(GoesOnPastTheWarning(c));
  ASSERT_TRUE(Appears(c, 12, 31, " ** SAUVEGARDE ** "));
  EXPECT_TRUE(Shows(c, 18, 20, "  Nom du fichier créer ", {10, 0}));
  EXPECT_TRUE(Shows(c, 18, 43, "FUSES.MAC", {13, 0}));
  EXPECT_TRUE(Shows(c, 15, 12, "Création d'un fichier à mettre dans l'eprom 27C128", {10, 0}));
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(s.dir.Read("FUSES.MAC").has_value());
}

// Esc in the picker gives up: nothing is written.
TEST_P(Jedec, EscapeInThePickerConvertsNothing) {
  Session s({"--model", std::to_string(GetParam())});
  Console& c = s.console;
  s.dir.Write("EMPTY.JED", "no fuses\r\n");
  ASSERT_TRUE(MenuShown(c));
  c.Type("C");
  ASSERT_TRUE(Appears(c, 9, 30, PickerLine("EMPTY", "JED")));
  c.Press(Key::kEscape);
  ASSERT_TRUE(MenuShown(c));
  EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"EMPTY.JED", "board.tty"}));
}

// The longest name the file system takes converts too: the image's name is
// as long, and writing it must not need a longer one.
TEST(JedecNames, AFileOfTheLongestNameConverts) {
  Session s({"--model", "130"});
  Console& c = s.console;
  const std::string base(251, 'f');
  s.dir.Write(base + ".JED", "L00000 1000*\r\n");
  ASSERT_TRUE(MenuShown(c));
  c.Type("c");
  ASSERT_TRUE(Appears(c, 9, 30, PickerLine("FFFFFFFF", "JED")));
  c.Press(Key::kEnter);
  ASSERT_TRUE(GoesOnPastTheWarning(c));
  ASSERT_TRUE(MenuShown(c));
  const std::optional<std::string> image = s.dir.Read(base + ".MAC");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), 16384u);
  // The one fuse sets cell 0: body byte 0 is its complemented form, body
  // byte 143 (the expected value of pair 71) the value itself.
  EXPECT_EQ(image->substr(0, 9), "ZEV130 N\xE1");
  EXPECT_EQ(image->at(8 + 143), '\x01');
}

// A fuse file of another device converts only when the operator says so,
// after the failed checks: N leaves no image, O writes the image the
// conversion gives.
TEST_P(Jedec, AFileThatFailsItsChecksIsWrittenOnlyWhenTheOperatorGoesOn) {
  const bool is131 = GetParam() == 131;
  const std::optional<std::string> jedec = Fixture("U1.JED");
  ZEV_SKIP_WITHOUT_FIXTURES(jedec, ZEV_JEDEC_FIXTURES);
  Session s({"--model", std::to_string(GetParam())});
  Console& c = s.console;
  s.dir.Write("U1.JED", *jedec);
  const std::string device = is131 ? "MACH131" : "MACH130";
  for (const std::string_view answer : {"n", "o"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(MenuShown(c));
    c.Type("c");
    ASSERT_TRUE(Pick(c, "U1", "JED"));
    ASSERT_TRUE(Appears(c, 22, 25, kQuestion));
    EXPECT_TRUE(Shows(c, 22, 25, kQuestion, {12, 0}));
    EXPECT_TRUE(Shows(c, 6, 23, " ** FICHIER JEDEC NON CONFORME ** ", {14, 4}));
    EXPECT_TRUE(Shows(c, 9, 5, "NOMBRE DE FUSIBLES (QF)", {14, 0}));
    EXPECT_TRUE(Shows(c, 9, 28, " : dans le fichier 7724, attendu 15552", {15, 0}));
    EXPECT_TRUE(Shows(c, 11, 5, "COMPOSANT", {14, 0}));
    EXPECT_TRUE(Shows(c, 11, 14, " : dans le fichier MACH111, carte " + device, {15, 0}));
    EXPECT_TRUE(Shows(c, 13, 5, "LIGNES DE FUSIBLES (L) HORS DE LEUR PLACE", {14, 0}));
    c.Type(answer);
    ASSERT_TRUE(MenuShown(c));
    if (answer == "n") {
      EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"U1.JED", "board.tty"}));
    }
  }
  EXPECT_TRUE(SameBytes(s.dir.Read("U1.MAC"),
                        ConvertedFile(ProgrammingOrder(FuseLines(*jedec)), is131, false)));
}

}  // namespace
}  // namespace zev::e2e
