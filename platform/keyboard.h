// The keyboard as the program reads it: one character for a character key, a
// zero byte and the PC scan code for a key without a character.
#pragma once

#include <optional>
#include <string>

namespace zev {

namespace scan {
constexpr char kUp = 72;
constexpr char kDown = 80;
constexpr char kLeft = 75;
constexpr char kRight = 77;
constexpr char kHome = 71;
constexpr char kEnd = 79;
constexpr char kPageUp = 73;
constexpr char kPageDown = 81;
constexpr char kInsert = 82;
constexpr char kDelete = 83;
constexpr char kF1 = 59;  // F1..F10 are 59..68
constexpr char kF11 = static_cast<char>(133);
constexpr char kF12 = static_cast<char>(134);
}  // namespace scan

// The text of an extended key: a zero byte, then its scan code.
inline std::string ExtendedKey(char scanCode) { return std::string{'\0', scanCode}; }

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Non-blocking: the next key, or nothing when no key is waiting.
  virtual std::optional<std::string> ReadKey() = 0;
  virtual bool KeyWaiting() const = 0;
};

}  // namespace zev
