// The board model's inner state machine, shared by the files that implement
// its exchanges (board.cpp: identification, checks, reading, erase;
// board_program.cpp: EPROM and MACH programming).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "sim/board.h"
#include "sim/line.h"

namespace zev::sim {

// The sum of the byte values, as the board's checksums count them.
std::uint32_t SumOf(std::string_view bytes);

struct Board::Impl {
  enum class State {
    kIdle,
    kProgramWhat,  // after "P": the device to program
    kVerifyWhat,   // after "V": the device to check
    kReadWhat,     // after "L": the device to read
    kEpromBlock,   // collecting a 64-byte EPROM block
    kEpromAnswer,  // its checksum sent, awaiting "O" or "N"
    kMachBlock,    // collecting a 72-value MACH block
    kMachAnswer,   // its checksum sent, awaiting "O" or "N"
  };

  explicit Impl(BoardConfig c);

  void Receive(char byte, Micros now);
  // The byte in the state the board is in.
  void Dispatch(char byte);
  void Command(char byte);
  void ProgramWhat(char byte);
  void VerifyWhat(char byte);
  void ReadWhat(char byte);

  // board_program.cpp
  void StartEpromProgramming();
  void EpromBlockByte(char byte);
  void EpromAnswer(char byte);
  void StartMachProgramming(char command);
  void MachBlockByte(char byte);
  void MachAnswer(char byte);

  // Output, queued at the board's own time `ready`.
  void Emit(char c);
  void Emit(std::string_view text);
  // The board works for `d` after its last character has gone out.
  void Pause(Micros d);
  // The echo (or acknowledgement) of a named command, with its faults; false
  // when the board is to say nothing more of this exchange.
  bool Acknowledge(const std::string& name, char echo);
  // After "V" or "L" and "1"/"2": the echo, then "0" for a wrong switch or
  // an empty socket, else the type character; the socket to go on with.
  const EpromSocket* AnswerSocket(char command, char device);
  // With changeParts: a new blank EPROM in EPR2 for the one programmed.
  void ChangeUsedPart();
  // The data of a reading as the host receives it, through a noisy line if one is set.
  std::string OverTheLine(std::string data) const;
  // The 4 hex digits of a sum, off by one when `wrong`.
  std::string Checksum(std::uint32_t sum, bool wrong) const;
  // The type character reported for an EPROM that is in its socket.
  char TypeCharacter(const EpromSocket& socket) const;
  bool Is131() const { return config.model == 131; }

  BoardConfig config;
  State state = State::kIdle;
  PacedLine input;
  PacedLine output;
  Micros ready = 0;    // the board's time: when it can act next
  Micros lastDue = 0;  // the end of the last character queued
  std::deque<std::pair<Micros, char>> queue;
  std::string received;
  bool machProtected = false;
  bool epr2Used = false;  // a programming run has used the EPROM in EPR2
  int failedEraseCommands = 0;
  long bytesSent = 0;  // for the faults of a noisy line
  // The programming run in progress.
  std::string block;
  int blockNumber = 0;
  int blockTotal = 0;
};

}  // namespace zev::sim
