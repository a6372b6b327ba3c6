// The exchanges every operation is built from, each written once with its
// rule for keys and deadlines: send; send a command and take its answer or
// check its echo; wait for one reply character; read a fixed count; wait for
// a count to arrive; discard what the board still sends. A wait that cannot
// go on ends the operation with a typed failure (Abandoned), which Run turns
// into the operation's result.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "device/eprom_types.h"
#include "engine/front_end.h"
#include "engine/result.h"
#include "engine/session.h"
#include "engine/types.h"
#include "link/protocol.h"

namespace zev::engine {

// One character on the line at 9600 baud, 11 bits (start, 8 data, 2 stop),
// rounded up.
constexpr Micros kCharacterTime = (11 * kMicrosPerSecond + 9600 - 1) / 9600;
// The longest answer a board may be in the middle of when an exchange
// starts: a 27C256 reading (the answers to "L" and the socket, the type, the
// data, the checksum), and its time on the line.
constexpr std::size_t kLongestAnswer = 3 + kLargestEpromSize + protocol::kChecksumLength;
constexpr Micros kLongestAnswerTime = static_cast<Micros>(kLongestAnswer) * kCharacterTime;
// The line is quiet once nothing has come for this long: a few characters'
// time, and more than the 16 ms a USB serial adapter may hold bytes back.
constexpr Micros kQuietTime = 20 * kCharacterTime;
// How long a held stop waits for the board to finish the block in flight
// (its programming, the next block sent and its checksum, well under a
// second); a board silent longer is left as it is.
constexpr Micros kStopGrace = kMicrosPerSecond;

// Thrown inside an operation to end it with a failure.
struct Abandoned {
  Failure failure;
};

[[noreturn]] void Fail(Failure failure);

// Runs an operation's body; a failure becomes its result.
template <typename T, typename Body>
Result<T> Run(Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (Abandoned& abandoned) {
    return std::move(abandoned.failure);
  }
}

class Exchange {
 public:
  Exchange(Session& session, FrontEnd& frontEnd) : session_(session), frontEnd_(frontEnd) {}

  void Notify(const Event& event) { frontEnd_.OnEvent(event); }

  void Send(std::string_view bytes);
  void Send(char byte) { Send(std::string_view(&byte, 1)); }
  std::size_t BytesWaiting();
  std::string Take(std::size_t n);

  // One reply character; nothing when the operator ended the wait. A reply
  // already waiting wins over a key.
  std::optional<char> AwaitReply(Step step);
  // One reply character; a key ends the operation (interrupted at `step`,
  // and at `command` when the reply answers one).
  char AwaitReplyOrEnd(Step step, char command = 0);
  // Sends the command and returns the board's one-character answer; a key
  // ends the operation (interrupted at this command).
  char Command(char command);
  // As Command, and an answer other than the echo ends the operation.
  void EchoedCommand(char command);
  // Sends a block of data and reads the board's checksum of it: the expected
  // one is answered "O"; another "N", and the operation ends (checksum
  // refused) since a device half written from garbled data must be redone.
  void SendCheckedBlock(std::string_view bytes, std::string_view checksum, int block);
  // Exactly n bytes; no key ends this wait.
  std::string ReadExact(std::size_t n, Step step);
  // Until n bytes are waiting; a key ends the operation, or the program.
  void AwaitBytes(std::size_t n, OnKey onKey, Step step);
  // Whether a key asks to end the operation here (taken when so).
  bool StopRequested() { return frontEnd_.StopRequested(); }
  // Sleeps until one of `wake` or `until`, whichever the wait's own deadline
  // (or a held stop's grace) does not cut short; a passed deadline ends the
  // operation (no reply).
  void Wait(WakeOn wake, std::optional<Micros> until, std::optional<Micros> deadline, Step step);

  // Discards what the board still sends: until the line has been quiet for
  // kQuietTime, and at most kLongestAnswer bytes or kLongestAnswerTime, so
  // that a board that never stops cannot hold it. No key ends it; keys,
  // signals and the screen are served meanwhile.
  void FlushReceiveBuffer();
  // Whether a byte is waiting, or comes before the line has been quiet for
  // kQuietTime, and before `bound`.
  bool LateByteBefore(Micros bound);

  // Runs `body`, a transfer of blocks, with a stop (an ending signal) held
  // off until the board is idle again: one that comes meanwhile has the
  // block in flight sent whole and its checksum answered "N", and cuts every
  // wait to kStopGrace; it goes on (ProgramExit) once the body has ended,
  // whatever its end.
  template <typename Body>
  auto HoldingStop(Body&& body) -> decltype(body()) {
    session_.Link().HoldStop(true);
    holding_ = true;
    try {
      auto result = std::forward<Body>(body)();
      LetStopGoOn();
      return result;
    } catch (...) {
      LetStopGoOn();
      throw;
    }
  }

  const Clock& Time() const { return session_.Time(); }
  std::optional<Micros> DeadlineFromNow() const { return session_.DeadlineFromNow(); }

 private:
  // Whether a held stop has come; the first time, its grace starts.
  bool StopCame();
  void LetStopGoOn();

  Session& session_;
  FrontEnd& frontEnd_;
  bool holding_ = false;
  std::optional<Micros> stopGraceEnds_;
};

// The failures of an operator's key and of a wrong answer.
Failure Interrupted(Step step, char command = 0, bool endsProgram = false);
Failure WrongEcho(char command, char received);

}  // namespace zev::engine
