// The programmer board's side of the protocol, as a model: it keeps EPROM and
// MACH contents, so programming and reading back round-trip, and it can be
// told to misbehave. Time is handed in, so the same model runs in-process in
// the tests (virtual clock) and behind a pseudo-terminal in zevboard.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/eprom_types.h"
#include "platform/time.h"

namespace zev::sim {

enum class EpromType { kEmpty, k27C64, k27C128, k27C256 };

// The table's entry for the type; nullptr for an empty socket.
const zev::EpromType* TypeOf(EpromType type);
// Bytes of an EPROM of the type; 0 for an empty socket.
std::size_t EpromSize(EpromType type);

struct EpromSocket {
  EpromType type = EpromType::kEmpty;
  // The EPROM's bytes, EpromSize(type) long; all 0xFF is blank.
  std::string contents;
};

// Sockets holding an EPROM of the type: erased; byte i = (7 i + 3) mod 256;
// or the given bytes, padded with 0xFF or cut to the type's size.
EpromSocket BlankEprom(EpromType type);
EpromSocket PatternEprom(EpromType type);
EpromSocket EpromFromBytes(EpromType type, std::string_view bytes);

// MACH devices in read order: erased (all 15); value i = (7 i + 3) mod 16; all 0;
// or the given values, padded with 15 or cut to 4392 (nullopt if one exceeds 15).
std::vector<std::uint8_t> BlankMach();
std::vector<std::uint8_t> PatternMach();
std::vector<std::uint8_t> ZeroMach();
std::optional<std::vector<std::uint8_t>> MachFromValues(std::string_view values);

// Commands are named by the characters the host sends to reach them:
// "S", "?", "P", "P2", "PM", "PR", "V", "V1", "V2", "VM", "L", "L1", "L2", "LM", "E".
struct Faults {
  // Answer this character instead of the echo (or acknowledgement) of a command.
  std::map<std::string, char> wrongEcho;
  // After this command's echo the board says nothing more until the next command.
  std::string silentAfter;
  // 1-based block (EPROM or MACH programming) whose checksum the board gets wrong.
  int badChecksumBlock = 0;
  // Checksum digits in lower case (EPROM and MACH blocks, MACH final, reading).
  bool lowerCaseChecksums = false;
  // EPROM programming: "0" (failed) after this 1-based block.
  int failProgramBlock = 0;
  // MACH programming: this reply instead of "!" after this 1-based block.
  int strayReplyAfterBlock = 0;
  char strayReply = 'X';
  // MACH programming: "O" (finished) instead of "!" after this block.
  int finishAfterBlock = 0;
  // MACH programming: "!" instead of "O" after block 61. A 130 board then takes
  // a 62nd block (stored nowhere, answered "O"); a 131 board is done.
  bool askBlock62 = false;
  // MACH programming: erase attempts that fail with "N" before the erase succeeds.
  int eraseFailures = 0;
  // Erase command "E": results other than "O" before one "O" (4 or more: never erased).
  int eraseCommandFailures = 0;
  // Verification read-back: this 0-based position returns a wrong value.
  int wrongVerifyPosition = -1;
  bool wrongFinalChecksum = false;
  // A byte sent unasked right after the answer of a command.
  std::map<std::string, char> strayByteAfter;
  // EPROM reading and programming report this type character instead.
  std::optional<char> typeCharacter;
  // MACH reading: this value (above 15) at position 0.
  std::optional<std::uint8_t> machOutOfRangeValue;
  // The identity sent instead of the model's (the model still decides the rest).
  std::optional<std::string> identity;
  // A noisy line from the board: bit 0 of every Nth byte sent is flipped, and
  // after every Mth byte one byte 0x55 is added. Counted from the board's
  // first byte, so the same run always meets the same faults.
  int flipEvery = 0;
  int insertEvery = 0;
  // A noisy line: the 0-based byte of the data a reading sends (EPROM or
  // MACH, read-back included) arrives with its lowest bit flipped; the
  // checksum is still the device's.
  std::optional<std::size_t> noisyReadingByte;
};

struct BoardConfig {
  int model = 130;                           // 130 or 131
  bool switchWrong = false;                  // "0" as the switch character of "S", and for V and L
  int baud = 0;                              // 0: unpaced; else each byte takes 11 bit times
  Micros switchDelay = 0;                    // MACH programming: silence before the go-ahead
  Micros programDelay = 0;                   // EPROM programming: time per block
  Micros eraseDelay = 20 * kMicrosPerMilli;  // MACH: time per erase attempt
  std::string algorithm = "2";               // EPROM programming: reported before the first "!"
  EpromSocket epr1;
  EpromSocket epr2;
  // A production line: once a programming run has used the EPROM in EPR2,
  // the next blank check or programming of EPR2 finds a new, blank one of
  // the same type in its place (a reading still sees the programmed one).
  bool changeParts = false;
  // The MACH device in read order, 4392 values 0 to 15; all 15 is blank.
  std::vector<std::uint8_t> mach = std::vector<std::uint8_t>(4392, 15);
  Faults faults;
};

class Board {
 public:
  // Contents that do not fit the sockets are padded or cut to size, and MACH
  // values are kept to their four bits.
  explicit Board(BoardConfig config);
  ~Board();
  Board(Board&&) noexcept;
  Board& operator=(Board&&) noexcept;

  // A byte from the host reaches the board at `now` (later on a paced line).
  void Receive(char byte, Micros now);
  // When the next byte of the board's output is due, if any is queued.
  std::optional<Micros> NextOutputDue() const;
  // Takes the output bytes due by `now`, in order.
  std::string TakeDue(Micros now);

  // What the board holds now, for tests that look inside.
  const EpromSocket& Epr1() const;
  const EpromSocket& Epr2() const;
  const std::vector<std::uint8_t>& Mach() const;
  bool MachProtected() const;
  // Every byte the host sent, in order.
  const std::string& Received() const;
  // True between exchanges: the next byte is taken as a command.
  bool Idle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zev::sim
