/*
 * Feeds terminal byte sequences to TerminalKeyParser and compares the keys with those a PC would
 * give: a character, or a NUL followed by a scan code. Time is an argument, so nothing sleeps:
 * Feed takes bytes with their arrival time, and Expire tells the parser how late it is, so that it
 * can settle an unfinished sequence. Both append to the caller's vector, which therefore shows the
 * keys in order. EscapeDelayFor supplies the pause in the tests that depend on the environment.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

constexpr Micros kDelay = 25 * kMicrosPerMilli;

// Built from a character list because a C string would end at the NUL. X(141) is the two bytes 00
// 8D.
std::string X(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Every key the parser gives for bytes that arrived at once, then a pause.
std::vector<std::string> KeysOf(std::string_view bytes) {
  // Expiring at exactly kDelay is enough for bytes fed at 0, as the deadline itself counts as
  // passed.
  TerminalKeyParser parser(kDelay);
  std::vector<std::string> keys;
  parser.Feed(bytes, 0, keys);
  parser.Expire(kDelay, keys);
  return keys;
}

struct Case {
  const char* what;
  // A std::string, so that the Ctrl-Space row can hold a NUL byte.
  std::string bytes;
  // X(0) is expected where the input matches no PC key: one placeholder key, and no stray letters
  // from the middle of a sequence.
  std::vector<std::string> keys;
};

// Scan codes are the PC BIOS's extended codes.
const Case kCases[] = {
    {"a letter", "q", {"q"}},
    {"Enter from either line end", "\r\n", {"\r", "\r"}},
    {"Backspace in both forms", "\x7f\b", {"\b", "\b"}},
    {"Ctrl-Space (NUL)", std::string(1, '\0'), {X(3)}},
    {"a lone Esc", "\x1b", {"\x1b"}},
    {"an accented letter as its code page 437 byte", "\xc3\xa9", {"\x82"}},
    {"a character code page 437 lacks", "\xe2\x82\xac", {X(0)}},
    {"a broken UTF-8 byte", "\xff", {X(0)}},
    {"Alt-Q", "\x1bq", {X(16)}},
    {"Alt-E",
     "\x1b"
     "E",
     {X(18)}},
    {"Alt-1",
     "\x1b"
     "1",
     {X(120)}},
    {"Alt-M", "\x1bm", {X(50)}},
    {"Alt-Enter", "\x1b\r", {X(28)}},
    {"Alt-Esc", "\x1b\x1b", {X(1)}},
    {"Alt-[ cut short", "\x1b[", {X(26)}},
    {"Alt-O cut short", "\x1bO", {X(24)}},
    {"Alt with an accented letter", "\x1b\xc3\xa9", {X(0)}},
    {"Up, normal mode", "\x1b[A", {X(72)}},
    {"Up, application mode", "\x1bOA", {X(72)}},
    {"Down", "\x1b[B", {X(80)}},
    {"Left and Right", "\x1bOD\x1bOC", {X(75), X(77)}},
    {"Home and End, xterm", "\x1bOH\x1b[F", {X(71), X(79)}},
    {"Home and End, vt220", "\x1b[1~\x1b[4~", {X(71), X(79)}},
    {"Insert, Delete, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X(82), X(83), X(73), X(81)}},
    {"keypad 5", "\x1b[E", {X(76)}},
    {"F1 to F4, xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
    {"F5 to F12",
     "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {X(63), X(64), X(68), X(133), X(134)}},
    {"F1 and F5, Linux console", "\x1b[[A\x1b[[E", {X(59), X(63)}},
    {"F1, rxvt", "\x1b[11~", {X(59)}},
    {"Shift-F1", "\x1b[1;2P", {X(84)}},
    {"Shift-F1, old xterm", "\x1bO2P", {X(84)}},
    {"Ctrl-F1", "\x1b[1;5P", {X(94)}},
    {"Alt-F1", "\x1b[1;3P", {X(104)}},
    {"Shift-F5, Ctrl-F10, Alt-F12", "\x1b[15;2~\x1b[21;5~\x1b[24;3~", {X(88), X(103), X(140)}},
    {"Shift-F11, Ctrl-F12", "\x1b[23;2~\x1b[24;5~", {X(135), X(138)}},
    {"Ctrl-Up", "\x1b[1;5A", {X(141)}},
    {"Ctrl-Left, Ctrl-Right", "\x1b[1;5D\x1b[1;5C", {X(115), X(116)}},
    {"Ctrl-Home, Ctrl-End, Ctrl-PgUp, Ctrl-PgDn",
     "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
     {X(119), X(117), X(132), X(118)}},
    {"Alt-Up, Alt-Down", "\x1b[1;3A\x1b[1;3B", {X(152), X(160)}},
    {"Shift-Up is Up", "\x1b[1;2A", {X(72)}},
    {"Ctrl-Shift-Up is Ctrl-Up", "\x1b[1;6A", {X(141)}},
    {"Alt-Up, rxvt", "\x1b\x1b[A", {X(152)}},
    {"Ctrl-Up, rxvt", "\x1bOa", {X(141)}},
    {"Shift-Up, rxvt", "\x1b[a", {X(72)}},
    {"Ctrl-Delete, rxvt", "\x1b[3^", {X(147)}},
    {"Shift-Tab", "\x1b[Z", {X(15)}},
    {"keypad digits and Enter, application mode", "\x1bOq\x1bOM", {"1", "\r"}},
    {"a sequence the PC has no key for", "\x1b[200~", {X(0)}},
    {"a mouse-like report", "\x1b[<0;10;5M", {X(0)}},
    {"a sequence cut short", "\x1b[1;5", {X(0)}},
    {"a sequence broken by a control character, then that character", "\x1b[1\r", {X(0), "\r"}},
    {"keys in one burst", "a\x1b[Ab", {"a", X(72), "b"}},
};

// In the xterm rows the number after the semicolon is 1 plus a mask of Shift 1, Alt 2 and Ctrl 4.
// "1;6A" is thus Up with Shift and Ctrl, 6 = 1 + 1 + 4, and is expected as X(141), the same as
// Ctrl-Up with "1;5A".
TEST(TerminalKeyParserTest, EverySequenceIsOneKeyAsThePcDeliversIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeysOf(c.bytes), c.keys);
  }
}

TEST(TerminalKeyParserTest, ASequenceSplitAcrossReadsWithinThePauseIsOneKey) {
  TerminalKeyParser parser(kDelay);
  std::vector<std::string> keys;
  parser.Feed("\x1b", 0, keys);
  // Esc may begin a sequence, so it is held back, and Deadline tells the caller when to call
  // Expire.
  EXPECT_TRUE(keys.empty());
  ASSERT_EQ(parser.Deadline(), kDelay);
  parser.Feed("[1;5", 10 * kMicrosPerMilli, keys);
  parser.Feed("A", 20 * kMicrosPerMilli, keys);
  EXPECT_EQ(keys, std::vector<std::string>{X(141)});
  // With no sequence pending there is no deadline, so a caller has nothing to wait for.
  EXPECT_FALSE(parser.Deadline());
}

TEST(TerminalKeyParserTest, EscAloneIsEscOnlyOnceThePauseHasPassed) {
  TerminalKeyParser parser(kDelay);
  std::vector<std::string> keys;
  parser.Feed("\x1b", 0, keys);
  // One microsecond short of the deadline, Esc must still be held.
  parser.Expire(kDelay - 1, keys);
  EXPECT_TRUE(keys.empty());
  parser.Expire(kDelay, keys);
  EXPECT_EQ(keys, std::vector<std::string>{"\x1b"});
  // A letter after the pause is a key of its own, not Alt with it.
  parser.Feed("q", kDelay + 1, keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"\x1b", "q"}));
}

TEST(TerminalKeyParserTest, ThePauseCountsFromTheKeyStillBeingRead) {
  TerminalKeyParser parser(kDelay);
  std::vector<std::string> keys;
  parser.Feed("a", 0, keys);
  parser.Feed("b\x1b", 20 * kMicrosPerMilli, keys);
  // Counted from the Esc at 20 ms, the deadline is 45 ms and "[B" at 40 ms is in time. Counted
  // from "a" it would be 25 ms, and the arrow would fall apart into separate keys.
  EXPECT_EQ(parser.Deadline(), 20 * kMicrosPerMilli + kDelay);
  parser.Feed("[B", 40 * kMicrosPerMilli, keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", X(80)}));
}

// A Down arrow over a slow link: Esc, "[" and "B" each 40 ms after the one
// before, under the pause the environment chooses.
TEST(TerminalKeyParserTest, ASlowDownArrowIsDownUnderThePauseTheSessionChooses) {
  constexpr const char* kSsh = "/dev/pts/3";
  const std::vector<std::string> down = {X(80)};
  const std::vector<std::string> escThenLetters = {"\x1b", "[", "B"};
  // A null escDelay or sshTty means the variable is not set, which is not the same as set but
  // empty.
  struct Pause {
    const char* escDelay;
    const char* sshTty;
    std::vector<std::string> keys;
  };
  const Pause kPauses[] = {
      {nullptr, nullptr, escThenLetters},  // a local terminal: 25 ms
      {nullptr, kSsh, down},               // over ssh: 100 ms
      {"200", nullptr, down},
      {"60", nullptr, down},         // the pause runs from each byte, not the first
      {"10", kSsh, escThenLetters},  // ESCDELAY before the guess
      {"0", kSsh, escThenLetters},
      {"", kSsh, down},  // not a number: as if unset
      {"50ms", nullptr, escThenLetters},
      {"-200", kSsh, down},
  };
  for (const Pause& c : kPauses) {
    SCOPED_TRACE(std::string("ESCDELAY=") + (c.escDelay ? c.escDelay : "(unset)") +
                 (c.sshTty ? " over ssh" : " local"));
    TerminalKeyParser parser(EscapeDelayFor(c.escDelay, c.sshTty));
    std::vector<std::string> keys;
    Micros now = 0;
    for (const char byte : std::string_view("\x1b[B")) {
      // Expire comes before Feed so that a pause that ran out between two bytes takes effect
      // before the later byte is read. At 25 ms, the Esc from 0 is settled at 40, and "[" becomes
      // a key of its own. At 60 ms, "[" at 40 moves the deadline to 100, so "B" at 80 completes
      // the arrow.
      parser.Expire(now, keys);
      parser.Feed(std::string(1, byte), now, keys);
      now += 40 * kMicrosPerMilli;
    }
    // Ten seconds is the longest pause EscapeDelayFor is expected to give, so nothing can still be
    // pending after this.
    parser.Expire(now + 10 * kMicrosPerSecond, keys);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(TerminalKeyParserTest, TheEscapePauseIsEscdelayInMillisecondsOrTheSessionsGuess) {
  struct Pause {
    const char* escDelay;
    const char* sshTty;
    Micros pause;
  };
  // Only plain digits count: " 250" falls back to the session's guess, although strtol would
  // accept the space. The row of twenty 9s exceeds 64 bits and must end at the cap of ten seconds.
  const Pause kPauses[] = {
      {nullptr, nullptr, 25 * kMicrosPerMilli},
      {nullptr, "", 100 * kMicrosPerMilli},  // set, if empty
      {"250", nullptr, 250 * kMicrosPerMilli},
      {"0", nullptr, 0},
      {" 250", nullptr, 25 * kMicrosPerMilli},
      {"99999999999999999999", nullptr, 10 * kMicrosPerSecond},  // no overflow, a cap
  };
  for (const Pause& c : kPauses) {
    SCOPED_TRACE(c.escDelay ? c.escDelay : "(unset)");
    EXPECT_EQ(EscapeDelayFor(c.escDelay, c.sshTty), c.pause);
  }
}

TEST(TerminalKeyParserTest, ControlKeysAreTheCharactersThePcGives) {
  // Ctrl-Q, Ctrl-S and Ctrl-Z are keys like any other, not flow control or
  // a suspension.
  EXPECT_EQ(KeysOf("\x11\x13\x1a"), (std::vector<std::string>{"\x11", "\x13", "\x1a"}));
}

TEST(TerminalKeyParserTest, BytesThatNeverMakeAKeyAreCutNotHeld) {
  // A sequence whose parameters never end, each byte within the pause.
  TerminalKeyParser parser(kDelay);
  std::vector<std::string> keys;
  parser.Feed("\x1b[", 0, keys);
  // The digits come 1 ms apart, so the 25 ms pause does not run out between them and only a limit
  // on length can end the sequence.
  for (int i = 0; i < 10000; ++i) parser.Feed("1", i * kMicrosPerMilli, keys);
  EXPECT_FALSE(keys.empty());
  // The part that was cut off is reported as a key the PC does not have.
  EXPECT_EQ(keys.front(), X(0));
  // The last digit came at 9999 ms, so at 10025 ms its pause is over and "q" must stand for
  // itself. No Expire is called in between.
  parser.Feed("q", 10000 * kMicrosPerMilli + kDelay, keys);
  EXPECT_EQ(keys.back(), "q");
}

}  // namespace
}  // namespace zev
