// The board model: pacing, the command dispatcher, identification, blank
// checks, reading and the erase command.
#include "sim/board.h"

#include <algorithm>
#include <numeric>

#include "device/hex_text.h"
#include "device/mach_geometry.h"
#include "link/protocol.h"
#include "sim/board_impl.h"

namespace zev::sim {

namespace {

constexpr char kLinkCheckAnswer = '?';
constexpr char kSwitchRight = '1';
constexpr char kErased = '\xFF';

// Sockets and devices are kept to the sizes the exchanges rely on.
BoardConfig Normalised(BoardConfig config) {
  for (EpromSocket* socket : {&config.epr1, &config.epr2}) {
    // Contents that are too long are cut; short ones are filled up with the erased value, so they
    // read as unprogrammed.
    socket->contents.resize(EpromSize(socket->type), kErased);
  }
  config.mach.resize(kMachCells, kMachErasedValue);
  for (std::uint8_t& value : config.mach) {
    // Drops bits that an erased cell does not have, as the blank check compares whole values.
    value &= kMachErasedValue;
  }
  return config;
}

std::string Hex4(std::uint32_t value, bool lowerCase) {
  // Sums wrap at 16 bits: 0x12345 is sent as 2345.
  return HexText(value & 0xFFFF, protocol::kChecksumLength,
                 lowerCase ? HexCase::kLower : HexCase::kUpper);
}

}  // namespace

std::uint32_t SumOf(std::string_view bytes) {
  return std::accumulate(
      bytes.begin(), bytes.end(), std::uint32_t{0},
      [](std::uint32_t sum, char c) { return sum + static_cast<unsigned char>(c); });
}

Board::Impl::Impl(BoardConfig c)
    : config(Normalised(std::move(c))), input(config.baud), output(config.baud) {}

void Board::Impl::Receive(char byte, Micros now) {
  received += byte;
  // The board acts on a character once it has arrived whole.
  ready = std::max(ready, input.Next(now).end);
  // Answers are queued during this call with the times they are due, counted from `ready`; TakeDue
  // hands them out later.
  Dispatch(byte);
}

// The state tells what the next byte means: a new command, the second letter of one, block data or
// the host's answer.
void Board::Impl::Dispatch(char byte) {
  switch (state) {
    case State::kIdle:
      return Command(byte);
    case State::kProgramWhat:
      return ProgramWhat(byte);
    case State::kVerifyWhat:
      return VerifyWhat(byte);
    case State::kReadWhat:
      return ReadWhat(byte);
    case State::kEpromBlock:
      return EpromBlockByte(byte);
    case State::kEpromAnswer:
      return EpromAnswer(byte);
    case State::kMachBlock:
      return MachBlockByte(byte);
    case State::kMachAnswer:
      return MachAnswer(byte);
  }
}

// A command with a second letter changes the state only when Acknowledge lets the exchange go on;
// a board told to fall silent stays idle and takes the next byte as a new command.
void Board::Impl::Command(char byte) {
  switch (byte) {
    case protocol::kLinkCheck:
      Acknowledge("?", kLinkCheckAnswer);
      return;
    case protocol::kIdentify:
      if (Acknowledge("S", protocol::kIdentify)) {
        Emit(config.faults.identity ? std::string_view(*config.faults.identity)
             : Is131()              ? protocol::kIdentity131
                                    : protocol::kIdentity130);
        Emit(config.switchWrong ? protocol::kWrongSwitch : kSwitchRight);
      }
      return;
    case protocol::kProgram:
      if (Acknowledge("P", protocol::kProgram)) {
        state = State::kProgramWhat;
      }
      return;
    case protocol::kBlankCheck:
      if (Acknowledge("V", protocol::kBlankCheck)) {
        state = State::kVerifyWhat;
      }
      return;
    case protocol::kRead:
      if (Acknowledge("L", protocol::kRead)) {
        state = State::kReadWhat;
      }
      return;
    case protocol::kErase:
      if (Acknowledge("E", protocol::kErase)) {
        // Comes after the echo and before the result, so the host sees the echo at once and then
        // waits for the erase.
        Pause(config.eraseDelay);
        // The first erases fail and leave the cells as they were. With a setting of 2, the third
        // erase succeeds.
        if (failedEraseCommands < config.faults.eraseCommandFailures) {
          ++failedEraseCommands;
          Emit(protocol::kNo);
        } else {
          config.mach = BlankMach();
          machProtected = false;
          Emit(protocol::kYes);
        }
      }
      return;
    default:
      // Noise between exchanges: the board waits for a command it knows.
      return;
  }
}

void Board::Impl::ProgramWhat(char byte) {
  // Set before the byte is looked at, because the calls below may move on to another state, which
  // a later reset would undo.
  state = State::kIdle;
  if (byte == protocol::kProgramEpr2) {
    if (Acknowledge("P2", byte)) {
      StartEpromProgramming();
    }
  } else if (byte == protocol::kProgramMach || byte == protocol::kProgramMachProtected) {
    if (Acknowledge(byte == protocol::kProgramMach ? "PM" : "PR", byte)) {
      StartMachProgramming(byte);
    }
  } else {
    // The host gave up on the exchange; the byte starts the next one.
    Command(byte);
  }
}

// Echoes the device and sends the socket's type character. Null means that the exchange is over,
// and the caller must send nothing more.
const EpromSocket* Board::Impl::AnswerSocket(char command, char device) {
  const std::string name{command, device};
  if (!Acknowledge(name, device)) return nullptr;
  const EpromSocket& socket = device == protocol::kDeviceEpr1 ? config.epr1 : config.epr2;
  // An empty socket gives the same answer as a wrong switch, so the host cannot tell them apart.
  if (config.switchWrong || socket.type == EpromType::kEmpty) {
    Emit(protocol::kWrongSwitch);
    return nullptr;
  }
  Emit(TypeCharacter(socket));
  return &socket;
}

void Board::Impl::VerifyWhat(char byte) {
  state = State::kIdle;
  if (byte == protocol::kDeviceEpr1 || byte == protocol::kDeviceEpr2) {
    // Comes before the socket is answered for, so that the type and contents sent are those after
    // the call.
    if (byte == protocol::kDeviceEpr2) ChangeUsedPart();
    const EpromSocket* socket = AnswerSocket(protocol::kBlankCheck, byte);
    if (socket == nullptr) return;
    // The answer for a used part carries the offset of its first byte that is not erased: contents
    // starting FF FF 3C give no and offset 2.
    const std::size_t first = socket->contents.find_first_not_of(kErased);
    if (first == std::string::npos) {
      Emit(protocol::kYes);
    } else {
      Emit(protocol::kNo);
      Emit(Hex4(static_cast<std::uint32_t>(first), false));
    }
  } else if (byte == protocol::kDeviceMach) {
    if (!Acknowledge("VM", byte)) {
      return;
    }
    if (config.switchWrong) {
      Emit(protocol::kWrongSwitch);
    } else {
      const bool blank = std::all_of(config.mach.begin(), config.mach.end(),
                                     [](std::uint8_t v) { return v == kMachErasedValue; });
      Emit(blank ? protocol::kYes : protocol::kNo);
    }
  } else {
    Command(byte);
  }
}

void Board::Impl::ReadWhat(char byte) {
  state = State::kIdle;
  if (byte == protocol::kDeviceEpr1 || byte == protocol::kDeviceEpr2) {
    const EpromSocket* socket = AnswerSocket(protocol::kRead, byte);
    if (socket == nullptr) return;
    Emit(OverTheLine(socket->contents));
    // Summed from the stored contents, not from what OverTheLine sent, so a noisy byte makes the
    // host's own sum differ.
    Emit(Checksum(SumOf(socket->contents), false));
  } else if (byte == protocol::kDeviceMach) {
    if (!Acknowledge("LM", byte)) {
      return;
    }
    // A copy, so the faults below change what is read back and leave the cells alone.
    std::string values(config.mach.begin(), config.mach.end());
    const Faults& faults = config.faults;
    if (faults.wrongVerifyPosition >= 0 &&
        static_cast<std::size_t>(faults.wrongVerifyPosition) < values.size()) {
      char& value = values[static_cast<std::size_t>(faults.wrongVerifyPosition)];
      value = static_cast<char>((value + 1) & kMachErasedValue);
    }
    if (faults.machOutOfRangeValue) {
      values[0] = static_cast<char>(*faults.machOutOfRangeValue);
    }
    Emit(OverTheLine(values));
    // Taken after the changed values above, so they agree with the checksum and only a comparison
    // with the expected data shows them. Noise from OverTheLine is not in the sum.
    Emit(Checksum(SumOf(values), faults.wrongFinalChecksum));
  } else {
    Command(byte);
  }
}

void Board::Impl::Emit(char c) {
  const Faults& faults = config.faults;
  ++bytesSent;
  // Counts over the board's whole life, not per answer: with 3, the 3rd, 6th and 9th bytes get
  // their lowest bit flipped.
  if (faults.flipEvery > 0 && bytesSent % faults.flipEvery == 0) c = static_cast<char>(c ^ 1);
  LineSlot slot = output.Next(ready);
  queue.emplace_back(slot.end, c);
  // The extra byte takes its own slot on the line but is not counted in bytesSent, so it does not
  // shift later faults.
  if (faults.insertEvery > 0 && bytesSent % faults.insertEvery == 0) {
    slot = output.Next(ready);
    queue.emplace_back(slot.end, '\x55');
  }
  lastDue = slot.end;
}

void Board::Impl::Emit(std::string_view text) {
  for (char c : text) {
    Emit(c);
  }
}

// Starts when the last queued byte has gone, if that is later than `ready`: with `ready` at 1000,
// lastDue at 5000 and a pause of 2000, the next byte may start at 7000. A negative pause counts as
// none.
void Board::Impl::Pause(Micros d) { ready = std::max(ready, lastDue) + std::max<Micros>(d, 0); }

// Sends the echo, or the wrong one set for this name, then any stray byte. False means the board
// falls silent here, after the echo; a wrong echo alone does not end the exchange.
bool Board::Impl::Acknowledge(const std::string& name, char echo) {
  const Faults& faults = config.faults;
  const auto wrong = faults.wrongEcho.find(name);
  Emit(wrong == faults.wrongEcho.end() ? echo : wrong->second);
  if (const auto stray = faults.strayByteAfter.find(name); stray != faults.strayByteAfter.end()) {
    Emit(stray->second);
  }
  return faults.silentAfter != name;
}

std::string Board::Impl::OverTheLine(std::string data) const {
  const auto noisy = config.faults.noisyReadingByte;
  // A position past the end of the data is ignored.
  if (noisy && *noisy < data.size()) data[*noisy] = static_cast<char>(data[*noisy] ^ 1);
  return data;
}

std::string Board::Impl::Checksum(std::uint32_t sum, bool wrong) const {
  return Hex4(wrong ? sum + 1 : sum, config.faults.lowerCaseChecksums);
}

char Board::Impl::TypeCharacter(const EpromSocket& socket) const {
  if (config.faults.typeCharacter) {
    return *config.faults.typeCharacter;
  }
  const zev::EpromType* type = TypeOf(socket.type);
  // A type without an entry is answered like a wrong switch.
  return type == nullptr ? protocol::kWrongSwitch : type->character;
}

Board::Board(BoardConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}
Board::~Board() = default;
Board::Board(Board&&) noexcept = default;
// A board that was moved from has no Impl left: it may only be assigned to or destroyed.
Board& Board::operator=(Board&&) noexcept = default;

void Board::Receive(char byte, Micros now) { impl_->Receive(byte, now); }

std::optional<Micros> Board::NextOutputDue() const {
  if (impl_->queue.empty()) {
    return std::nullopt;
  }
  return impl_->queue.front().first;
}

std::string Board::TakeDue(Micros now) {
  std::string due;
  auto& queue = impl_->queue;
  // Bytes leave in the order they were queued, and the first one not yet due holds back those
  // behind it.
  while (!queue.empty() && queue.front().first <= now) {
    due += queue.front().second;
    queue.pop_front();
  }
  return due;
}

const EpromSocket& Board::Epr1() const { return impl_->config.epr1; }
const EpromSocket& Board::Epr2() const { return impl_->config.epr2; }
const std::vector<std::uint8_t>& Board::Mach() const { return impl_->config.mach; }
bool Board::MachProtected() const { return impl_->machProtected; }
const std::string& Board::Received() const { return impl_->received; }
// Tells only that no exchange is open; answer bytes may still be queued.
bool Board::Idle() const { return impl_->state == Board::Impl::State::kIdle; }

}  // namespace zev::sim
