#include "platform/terminal_keys.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/ascii_case.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace zev {

namespace {

constexpr char kEsc = '\x1B';

constexpr Micros kLocalEscapeDelay = 25 * kMicrosPerMilli;
constexpr Micros kSshEscapeDelay = 100 * kMicrosPerMilli;
// Beyond this, Esc would seem not to work at all.
constexpr long kLongestEscapeDelayMillis = 10000;

// No key's sequence is this long (a mouse report is about 16 bytes): bytes
// that keep coming without making a key are cut here, not held for ever.
constexpr std::size_t kLongestSequence = 64;

// The keys without a character that terminals send as sequences.
enum class Named {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCentre,  // keypad 5
  kBackTab,
  kF1,  // kF1 + n is F(n + 1), up to F12
};

// xterm's modifier parameter is 1 plus these bits.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

struct Scans {
  int plain, shift, ctrl, alt;  // 0: the PC has no code for it
};

Scans ScansOf(Named key) {
  switch (key) {
    case Named::kUp:
      return {72, 72, 141, 152};
    case Named::kDown:
      return {80, 80, 145, 160};
    case Named::kLeft:
      return {75, 75, 115, 155};
    case Named::kRight:
      return {77, 77, 116, 157};
    case Named::kHome:
      return {71, 71, 119, 151};
    case Named::kEnd:
      return {79, 79, 117, 159};
    case Named::kPageUp:
      return {73, 73, 132, 153};
    case Named::kPageDown:
      return {81, 81, 118, 161};
    case Named::kInsert:
      return {82, 82, 146, 162};
    case Named::kDelete:
      return {83, 83, 147, 163};
    case Named::kCentre:
      return {76, 76, 143, 0};
    case Named::kBackTab:
      return {15, 15, 0, 0};
    default:
      break;
  }
  const int f = static_cast<int>(key) - static_cast<int>(Named::kF1);  // 0 for F1
  if (f < 10) return {59 + f, 84 + f, 94 + f, 104 + f};
  return {133 + f - 10, 135 + f - 10, 137 + f - 10, 139 + f - 10};  // F11, F12
}

std::string Scan(int code) { return ExtendedKey(static_cast<char>(code)); }

std::string NamedKey(Named key, int modifiers) {
  const Scans scans = ScansOf(key);
  int code = scans.plain;
  if ((modifiers & kCtrl) != 0) {
    code = scans.ctrl;
  } else if ((modifiers & (kAlt | kMeta)) != 0) {
    code = scans.alt;
  } else if ((modifiers & kShift) != 0) {
    code = scans.shift;
  }
  return Scan(code);
}

Named FunctionKey(int n) { return static_cast<Named>(static_cast<int>(Named::kF1) + n - 1); }

// The PC scan code of Alt with a character key, or 0.
int AltScan(char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kRowStart[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    if (const auto at = kRows[row].find(LowerAscii(c)); at != std::string_view::npos) {
      return kRowStart[row] + static_cast<int>(at);
    }
  }
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  static constexpr struct {
    char c;
    int scan;
  } kOthers[] = {{'0', 129}, {'-', 130}, {'=', 131},  {'[', 26}, {']', 27}, {';', 39},
                 {'\'', 40}, {'`', 41},  {'\\', 43},  {',', 51}, {'.', 52}, {'/', 53},
                 {'\b', 14}, {'\r', 28}, {'\t', 165}, {' ', 57}, {kEsc, 1}};
  for (const auto& other : kOthers) {
    if (other.c == c) return other.scan;
  }
  return 0;
}

std::string WithAlt(const std::string& key) {
  if (key.size() == 1) return Scan(AltScan(key[0]));
  return Scan(kUnknownScan);  // Alt with an accented letter: the PC has no code
}

// A key's bytes at the front of the pending input: how many, and which key.
// Length 0: the bytes so far may still become a longer key.
struct Match {
  std::size_t length = 0;
  std::string key;
};

std::string CharacterKey(char c) {
  switch (c) {
    case '\r':
    case '\n':
      return "\r";
    case '\b':
    case '\x7F':
      return "\b";
    case '\0':
      return Scan(3);  // Ctrl-2, the PC's key for the NUL character
    default:
      return std::string(1, c);
  }
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One character key: ASCII, or a UTF-8 letter that the PC keyboard delivers
// as its code page 437 byte.
Match MatchCharacter(std::string_view b) {
  const auto lead = static_cast<unsigned char>(b[0]);
  if (lead < 0x80) return {1, CharacterKey(b[0])};
  const std::size_t length = Utf8Length(lead);
  if (length == 0) return {1, Scan(kUnknownScan)};
  char32_t point = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= b.size()) return {};
    const auto next = static_cast<unsigned char>(b[i]);
    if ((next & 0xC0) != 0x80) return {i, Scan(kUnknownScan)};
    point = (point << 6) | (next & 0x3F);
  }
  const int byte = UnicodeToCp437(point);
  if (byte < 0) return {length, Scan(kUnknownScan)};
  return {length, std::string(1, static_cast<char>(byte))};
}

// The parameters of a control sequence, each defaulting to 1.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values;
  int value = 0;
  bool digits = false;
  const auto finish = [&] {
    values.push_back(digits ? value : 1);
    value = 0;
    digits = false;
  };
  for (char c : text) {
    if (c == ';') {
      finish();
    } else if (c >= '0' && c <= '9') {
      if (value < 10000) value = value * 10 + (c - '0');  // no key has larger numbers
      digits = true;
    }
  }
  finish();
  return values;
}

std::optional<Named> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Named::kHome;
    case 2:
      return Named::kInsert;
    case 3:
      return Named::kDelete;
    case 4:
    case 8:
      return Named::kEnd;
    case 5:
      return Named::kPageUp;
    case 6:
      return Named::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    case 23:
    case 24:
      return FunctionKey(n - 12);
    default:
      return std::nullopt;
  }
}

std::optional<Named> LetterKey(char final) {
  switch (final) {
    case 'A':
      return Named::kUp;
    case 'B':
      return Named::kDown;
    case 'C':
      return Named::kRight;
    case 'D':
      return Named::kLeft;
    case 'H':
      return Named::kHome;
    case 'F':
      return Named::kEnd;
    case 'E':
    case 'G':
      return Named::kCentre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    case 'Z':
      return Named::kBackTab;
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case finals: Shift with the arrows after CSI, Ctrl after SS3.
std::optional<Named> RxvtArrow(char final) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return LetterKey(static_cast<char>(final - 32));
}

// The keypad in application mode (SS3 and a letter): its characters.
char KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'M':
      return '\r';
    case 'X':
      return '=';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    default:
      return 0;
  }
}

int ModifierBits(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

// ESC [ ...: xterm, the Linux console and rxvt forms.
Match MatchCsi(std::string_view b, int extra) {
  const Match unknown{0, Scan(kUnknownScan)};
  if (b.size() < 3) return {};
  if (b[2] == '[') {  // the Linux console's F1 to F5
    if (b.size() < 4) return {};
    if (b[3] >= 'A' && b[3] <= 'E') return {4, NamedKey(FunctionKey(b[3] - 'A' + 1), extra)};
    return {4, unknown.key};
  }
  std::size_t i = 2;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  const std::vector<int> params = Parameters(b.substr(2, i - 2));
  if (i < b.size() && b[i] == '$') {  // rxvt: Shift with an editing key
    const auto key = TildeKey(params[0]);
    return {i + 1, key ? NamedKey(*key, kShift | extra) : unknown.key};
  }
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= b.size()) return {};
  const char final = b[i];
  const std::size_t length = i + 1;
  if (final < 0x40 || final > 0x7E) return {i, unknown.key};  // broken off: drop what came
  const int modifiers = (params.size() >= 2 ? ModifierBits(params[1]) : 0) | extra;
  std::optional<Named> key;
  int implied = 0;
  switch (final) {
    case '~':
      key = TildeKey(params[0]);
      break;
    case '^':
      key = TildeKey(params[0]);
      implied = kCtrl;
      break;
    case '@':
      key = TildeKey(params[0]);
      implied = kCtrl | kShift;
      break;
    default:
      if ((key = RxvtArrow(final))) {
        implied = kShift;
      } else {
        key = LetterKey(final);
      }
  }
  return {length, key ? NamedKey(*key, modifiers | implied) : unknown.key};
}

// ESC O ...: cursor and function keys in application mode, the keypad.
Match MatchSs3(std::string_view b, int extra) {
  std::size_t i = 2;
  while (i < b.size() && b[i] >= '0' && b[i] <= '9') ++i;
  if (i >= b.size()) return {};
  const int modifiers = (i > 2 ? ModifierBits(Parameters(b.substr(2, i - 2))[0]) : 0) | extra;
  const char final = b[i];
  if (const auto arrow = RxvtArrow(final)) return {i + 1, NamedKey(*arrow, kCtrl | modifiers)};
  if (const auto key = LetterKey(final)) return {i + 1, NamedKey(*key, modifiers)};
  if (const char c = KeypadCharacter(final); c != 0) {
    const std::string key = CharacterKey(c);
    return {i + 1, (modifiers & (kAlt | kMeta)) != 0 ? WithAlt(key) : key};
  }
  return {i + 1, Scan(kUnknownScan)};
}

Match MatchKey(std::string_view b, int extra = 0) {
  if (b[0] != kEsc) return MatchCharacter(b);
  if (b.size() < 2) return {};
  if (b[1] == '[') return MatchCsi(b, extra);
  if (b[1] == 'O') return MatchSs3(b, extra);
  if (b[1] == kEsc && extra == 0) {
    // Alt with a key that is a sequence itself (rxvt), or Alt-Esc.
    if (b.size() < 3) return {};
    if (b[2] != '[' && b[2] != 'O') return {2, WithAlt(std::string(1, kEsc))};
    Match inner = MatchKey(b.substr(1), kAlt);
    if (inner.length == 0) return {};
    return {inner.length + 1, std::move(inner.key)};
  }
  // Alt with a character key.
  Match inner = MatchCharacter(b.substr(1));
  if (inner.length == 0) return {};
  return {inner.length + 1, WithAlt(inner.key)};
}

// What the bytes are when nothing more came within the pause.
Match CutShort(std::string_view b) {
  if (b.size() == 1 && b[0] == kEsc) return {1, std::string(1, kEsc)};
  // Alt with "[", "O" or Esc: the first two bytes of a sequence on their own.
  if (b.size() == 2 && b[0] == kEsc) return {2, WithAlt(std::string(1, b[1]))};
  return {b.size(), Scan(kUnknownScan)};
}

}  // namespace

Micros EscapeDelayFor(const char* escDelay, const char* sshTty) {
  if (escDelay != nullptr && *escDelay != '\0') {
    long millis = 0;
    const char* c = escDelay;
    for (; *c >= '0' && *c <= '9'; ++c) {
      millis = std::min(millis * 10 + (*c - '0'), kLongestEscapeDelayMillis);
    }
    if (*c == '\0') return millis * kMicrosPerMilli;
  }
  return sshTty != nullptr ? kSshEscapeDelay : kLocalEscapeDelay;
}

void TerminalKeyParser::Feed(std::string_view bytes, Micros now, std::vector<std::string>& keys) {
  if (bytes.empty()) return;
  Expire(now, keys);
  pending_ += bytes;
  lastByteAt_ = now;
  Parse(false, keys);
  if (pending_.size() >= kLongestSequence) Parse(true, keys);
}

void TerminalKeyParser::Expire(Micros now, std::vector<std::string>& keys) {
  if (pending_.empty() || now - lastByteAt_ < escapeDelay_) return;
  Parse(true, keys);
}

std::optional<Micros> TerminalKeyParser::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByteAt_ + escapeDelay_;
}

void TerminalKeyParser::Parse(bool cut, std::vector<std::string>& keys) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(at);
    Match match = MatchKey(rest);
    if (match.length == 0) {
      if (!cut) break;
      match = CutShort(rest);
    }
    keys.push_back(std::move(match.key));
    at += match.length;
  }
  pending_.erase(0, at);
}

}  // namespace zev
