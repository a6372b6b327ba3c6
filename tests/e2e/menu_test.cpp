// The title screen, the main menu, the port argument and the board's absence,
// on a real terminal.
#include <algorithm>
#include <csignal>

#include "tests/e2e/e2e_test_support.h"

namespace zev::e2e {
namespace {

constexpr Look kMenu{11, 1};
constexpr Look kHot{14, 1};

struct MenuLine {
  int row;
  std::string_view text;
  int hotColumn;  // 0: no hot letter
};

// The box as the operator reads it, from column 28, hot letters by column.
constexpr MenuLine kMenuBox[] = {
    {5, "┌────────────────────────┐", 0},   {6, "│  [1]  LECTURE EPR1     │", 0},
    {7, "│  [2]  LECTURE EPR2     │", 36},  {8, "│  [3]  LECTURE MACH130  │", 0},
    {9, "│                        │", 0},   {10, "│  [4]  PROGRAMME EPR2   │", 36},
    {11, "│  [5]  PROGRAMME MACH   │", 46}, {12, "│                        │", 0},
    {13, "│  [6]  VIRGINITE EPR1   │", 0},  {14, "│  [7]  VIRGINITE EPR2   │", 36},
    {15, "│  [8]  VIRGINITE MACH   │", 0},  {16, "│                        │", 0},
    {17, "│  [E]  EFFACE MACH      │", 36}, {18, "│  [C]  CONVERTI JED_BIN │", 36},
    {19, "│  [Q]  QUITTER          │", 36}, {20, "└────────────────────────┘", 0},
};

void ExpectMenuBoxRows(const Screen& c) {
  for (const MenuLine& line : kMenuBox) {
    SCOPED_TRACE(line.row);
    const int hot = line.hotColumn;
    if (hot == 0) {
      EXPECT_TRUE(Shows(c, line.row, 28, line.text, kMenu));
      continue;
    }
    // The line in three runs: before the hot letter, the letter, after it.
    const std::string text(line.text);
    const std::size_t before = static_cast<std::size_t>(hot - 28);
    std::size_t byte = 0;
    for (std::size_t cell = 0; cell < before; ++cell) {
      byte += text.compare(byte, 3, "│") == 0 ? 3 : 1;
    }
    EXPECT_TRUE(Shows(c, line.row, 28, text.substr(0, byte), kMenu));
    EXPECT_TRUE(Shows(c, line.row, hot, text.substr(byte, 1), kHot));
    EXPECT_TRUE(Shows(c, line.row, hot + 1, text.substr(byte + 1), kMenu));
  }
}

// The box, and row 21 blank as it is without a 131 board.
void ExpectMenuBox(const Screen& c) {
  ExpectMenuBoxRows(c);
  EXPECT_EQ(c.Text(21, 1, 80), std::string(80, ' ')) << c.Dump();
}

TEST(Menu, TitleAndMenuAsDrawnThenQuitGivesTheTerminalBack) {
  Session s;
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" PROGRAMMATEUR ZEV130 ", 42), {15, 1}));
  EXPECT_TRUE(Shows(c, 4, 72, " V2.01 ", {14, 2}));
  EXPECT_TRUE(Shows(c, 23, 1, " " + Repeated("─", 76) + " ", {15, 1}));
  EXPECT_TRUE(Shows(c, 25, 1, "  ", {8, 7}));
  EXPECT_TRUE(Shows(c, 25, 3, "ZEV130 V2.00", {11, 7}));
  EXPECT_TRUE(Shows(c, 25, 15, " ", {8, 7}));
  ExpectMenuBox(c.Now());

  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
}

TEST(Menu, ProtectionLineOnlyWithA131BoardAndRFlipsItsMark) {
  {
    Session s({"--model", "131"});
    Console& c = s.console;
    ASSERT_TRUE(Appears(c, 21, 28, "   [ ]  PROTECTION MACH"));
    // A 131 board is shown as the 130 it replaces.
    EXPECT_TRUE(Shows(c, 25, 3, "ZEV130 V2.00", {11, 7}));
    ExpectMenuBoxRows(c.Now());
    EXPECT_TRUE(Shows(c, 21, 28, "   [", {11, 0}));
    EXPECT_TRUE(Shows(c, 21, 32, " ", {14, 0}));
    EXPECT_TRUE(Shows(c, 21, 33, "]  P", {11, 0}));
    EXPECT_TRUE(Shows(c, 21, 37, "R", {14, 0}));
    EXPECT_TRUE(Shows(c, 21, 38, "OTECTION MACH", {11, 0}));
    for (const std::string_view mark : {"X", " ", "X"}) {
      SCOPED_TRACE(mark);
      c.Type("r");
      ASSERT_TRUE(Appears(c, 21, 28, "   [" + std::string(mark) + "]  PROTECTION MACH"));
      EXPECT_TRUE(Shows(c, 21, 32, mark, {14, 0}));
      ExpectMenuBoxRows(c.Now());
    }
    c.Type("Q");
    EXPECT_TRUE(EndsWith(c, 0));
  }
  {
    Session s;
    Console& c = s.console;
    ASSERT_TRUE(MenuShown(c));
    // R and keys outside the menu change nothing on a 130 board.
    c.Type("rZ");
    c.Press(Key::kF1);
    c.Pump(Millis(200));
    EXPECT_EQ(Trimmed(c.Now(), 21), "") << c.Now().Dump();
    ExpectMenuBox(c.Now());
    c.Type("q");
    EXPECT_TRUE(EndsWith(c, 0));
  }
}

// A refused port number: the message, a key, the end; no port is opened.
TEST(Menu, RefusedPortNumberShowsTheMessageAndEndsAfterAKey) {
  for (const std::string_view argument : {"5", "3 ", "COM2"}) {
    SCOPED_TRACE(argument);
    Session s(kNoBoard, {std::string(argument)});
    Console& c = s.console;
    ASSERT_TRUE(PromptShown(c));
    EXPECT_TRUE(Shows(c, 14, 30, "ERREUR DE N° de COM", {15, 0}));
    EXPECT_TRUE(Shows(c, 22, 29, kPrompt, {12, 0}));
    c.Type("x");
    EXPECT_TRUE(EndsWith(c, 0));
    EXPECT_EQ(s.line->Received(), "");
  }
}

// What follows the last byte that gave the screen back, escape sequences and
// carriage returns left out.
std::string PrintedAfterRestore(const std::string& output) {
  const std::size_t restore = output.rfind("\x1b[?1049l");
  if (restore == std::string::npos) return "(no restore)";
  std::string text;
  for (std::size_t i = restore; i < output.size(); ++i) {
    const char ch = output[i];
    if (ch == '\x1b') {
      ++i;
      if (i < output.size() && output[i] == '[') {
        while (i + 1 < output.size() && (output[i + 1] < 0x40 || output[i + 1] > 0x7E)) ++i;
        ++i;
      } else if (i < output.size() && (output[i] == '(' || output[i] == ')')) {
        ++i;
      }
      continue;
    }
    if (ch != '\r') text += ch;
  }
  return text;
}

TEST(Menu, PortThatCannotOpenEndsWithOneLineOnStderr) {
  Session s(kNoBoard, {"12"});
  Console& c = s.console;
  const std::optional<ExitStatus> status = c.WaitForExit();
  ASSERT_TRUE(status) << c.Now().Dump();
  EXPECT_EQ(status->signal, 0);
  EXPECT_NE(status->code, 0);
  EXPECT_EQ(c.TerminalLeftUnrestored(), "");
  // The last screen (the banner) stays above the report.
  EXPECT_TRUE(LeftOnTheShell(c, 2));
  const std::string printed = PrintedAfterRestore(c.Output());
  ASSERT_TRUE(printed.ends_with("\n")) << printed;
  const std::string lastLine = printed.substr(printed.rfind('\n', printed.size() - 2) + 1);
  EXPECT_TRUE(lastLine.starts_with("zevprog: ")) << printed;
  EXPECT_TRUE(printed.find("zevprog: ") == printed.size() - lastLine.size()) << printed;
}

// No board behind the port: the identification waits, a key gives the cable
// hint, the next key starts over; F at the prompt ends the program.
TEST(Menu, NoBoardWaitsThenShowsTheCableHint) {
  Session s(kNoBoard);
  Console& c = s.console;
  ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
  EXPECT_TRUE(Shows(c, 12, 32, "ATTENTE REPONSE", {14, 0, true}));
  EXPECT_TRUE(Shows(c, 2, 1, Banner(" PROGRAMMATEUR ZEV130 ", 42), {15, 1}));
  EXPECT_TRUE(Shows(c, 25, 1, std::string(15, ' '), {8, 7})) << "no identity without a board";
  EXPECT_EQ(s.line->Received(), "S");
  // The terminal blinks the text; the waiting program writes nothing more.
  const std::size_t written = c.BytesWritten();
  c.Pump(Millis(300));
  EXPECT_EQ(c.BytesWritten(), written);

  const std::string hint = "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET";
  c.Type("x");
  ASSERT_TRUE(PromptShown(c));
  EXPECT_TRUE(Shows(c, 12, 29, "DEMANDE D'INTERRUPTION", {14, 0, true}));
  EXPECT_TRUE(Shows(c, 14, 8, hint, {7, 0}));
  EXPECT_TRUE(Shows(c, 22, 29, kPrompt, {12, 0}));

  // A function key is a key: the hint goes and the identification starts over.
  c.Press(Key::kF1);
  ASSERT_TRUE(c.WaitUntil([&] { return s.line->Received() == "SS"; })) << s.line->Received();
  ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
  EXPECT_EQ(Trimmed(c.Now(), 14), "") << c.Now().Dump();

  c.Type("x");
  ASSERT_TRUE(PromptShown(c));
  c.Type("f");
  EXPECT_TRUE(EndsWith(c, 0));
  // F leaves the screen as it stood.
  ASSERT_TRUE(c.AtRestore());
  EXPECT_TRUE(Shows(*c.AtRestore(), 14, 8, hint, {7, 0}));
}

// Keys as terminals send them with Alt, Shift and Ctrl: each is one key.
struct RawKey {
  const char* what;
  std::string_view bytes;
};
constexpr RawKey kRawKeys[] = {
    {"Alt-Q", "\x1bq"},
    {"Alt-1",
     "\x1b"
     "1"},
    {"Shift-F1", "\x1b[1;2P"},
    {"Ctrl-Up", "\x1b[1;5A"},
    {"Alt-F12", "\x1b[24;3~"},
    {"a sequence the PC has no key for", "\x1b[200~"},
    // Not the terminal's flow control nor its suspend key: the PC's
    // characters 19, 17 and 26.
    {"Ctrl-S", "\x13"},
    {"Ctrl-Q", "\x11"},
    {"Ctrl-Z", "\x1a"},
};

// Each key abandons the wait for the board's answer and ends the prompt
// that follows; none of them is taken as Esc and a letter.
TEST(Menu, EveryKeyWithAModifierEndsTheWaitsAsOneKey) {
  for (const RawKey& key : kRawKeys) {
    SCOPED_TRACE(key.what);
    Session s(kNoBoard);
    Console& c = s.console;
    ASSERT_TRUE(Appears(c, 12, 32, "ATTENTE REPONSE"));
    c.Type(key.bytes);
    ASSERT_TRUE(PromptShown(c));
    EXPECT_TRUE(Shows(c, 12, 29, "DEMANDE D'INTERRUPTION", {14, 0, true}));
    c.Type(key.bytes);
    ASSERT_TRUE(c.WaitUntil([&] { return s.line->Received() == "SS"; })) << s.line->Received();
    EXPECT_TRUE(c.Running()) << "one key, not Esc then a letter";
    c.Type("x");
    ASSERT_TRUE(PromptShown(c));
    c.Type("f");
    EXPECT_TRUE(EndsWith(c, 0));
  }
}

// Ctrl-S, Ctrl-Q and Ctrl-Z at the menu are keys it ignores: the screen and
// the board's exchange go on, and each ends the prompt of a reading.
TEST(Menu, CtrlSCtrlQAndCtrlZFreezeNothing) {
  for (const std::string_view key : {"\x13", "\x11", "\x1a"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    Session s;
    Console& c = s.console;
    ASSERT_TRUE(MenuShown(c));
    const Screen before = c.Now();
    c.Type(key);
    c.Pump(Millis(150));
    EXPECT_TRUE(c.Running());
    for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(c.Now().Row(row), before.Row(row));
    c.Type("1");
    ASSERT_TRUE(EnterName(c, "keys"));
    ASSERT_TRUE(PromptShown(c));
    c.Type(key);
    ASSERT_TRUE(MenuShown(c));
    c.Type("q");
    EXPECT_TRUE(EndsWith(c, 0));
  }
}

// Ctrl-C and Ctrl-\ are still the terminal's interrupt and quit.
TEST(Menu, CtrlCAndCtrlBackslashEndTheConsoleAsTheirSignals) {
  struct Ending {
    std::string_view key;
    int code;
  };
  for (const Ending& e : {Ending{"\x03", 128 + SIGINT}, Ending{"\x1c", 128 + SIGQUIT}}) {
    SCOPED_TRACE(e.code);
    Session s;
    Console& c = s.console;
    ASSERT_TRUE(MenuShown(c));
    c.Type(e.key);
    EXPECT_TRUE(EndsWith(c, e.code));
  }
}

// The menu ignores keys without a character: Alt with a menu key neither
// quits nor starts an operation; a lone Esc is Esc, which the menu ignores.
TEST(Menu, AltWithAMenuKeyChoosesNothing) {
  Session s;
  Console& c = s.console;
  ASSERT_TRUE(MenuShown(c));
  const Screen before = c.Now();
  for (const std::string_view keys : {"\x1bq",
                                      "\x1b"
                                      "1",
                                      "\x1b"
                                      "E",
                                      "\x1b"
                                      "c",
                                      "\x1b"}) {
    c.Type(keys);
    c.Pump(Millis(150));
  }
  EXPECT_TRUE(c.Running());
  for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(c.Now().Row(row), before.Row(row));
  c.Type("q");
  EXPECT_TRUE(EndsWith(c, 0));
}

}  // namespace
}  // namespace zev::e2e
