/*
 * Plays the serial board and the operator out of one fuzz input, so that a whole operation can run
 * without hardware. The setup is read from the front of the input; what remains is events, which
 * bring bytes, keys, steps of time or failures. Events are taken only inside a wait that isn't met
 * yet, so the program's own waiting sets the pace and the same input gives the same run. The
 * waiter, line, keys and clock are shared: an event changes one of them, and the wait then looks
 * again.
 */
#include "fuzz/random_board.h"

#include "formats/mac_layout.h"
#include "fuzz/run_operation.h"
#include "platform/keyboard.h"

namespace zev::fuzz {

namespace {

// Far more than any operation waits for; a run past them is a wait that
// never ends.
constexpr long kWaitLimit = 200000;
// Ten hours on the simulated clock, not of real time.
constexpr Micros kTimeLimit = 10 * 3600 * kMicrosPerSecond;
constexpr std::size_t kSentKept = 4096;

// With a step of 7 the bytes go 3, 10, 17 and wrap at 256: byte 37 is 262 - 256 = 6. An odd step
// runs through all 256 values before it repeats.
std::string Pattern(std::size_t size, unsigned step) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * step + 3) & 0xFF);
  return bytes;
}

std::string MacImage(bool board131) {
  std::vector<std::uint16_t> cells(kMachRows * kMachRowCells);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The values go 3, 10, 1, 8 and so on; any 16 cells in a row hold each value from 0 to 15
    // once.
    cells[i] = MachReadCell(static_cast<int>((7 * i + 3) % 16),
                            board131 ? BoardModel::k131 : BoardModel::k130);
  }
  return board131 ? MacHeader131(MachProtection::kClear) + Build131Body(cells)
                  : std::string(kMacHeader130) + Build130Body(cells);
}

// Fuse lines in the layout the conversion expects, some of them "1".
std::string JedecText() {
  std::string text = "\x02JEDEC FILE\r\nQF21840*\r\nF0*\r\n";
  for (int n = 0; n < 304; ++n) {
    std::string number = std::to_string(n * 70);
    text += "L" + std::string(5 - number.size(), '0') + number + " ";
    for (int s = 0; s < 70; ++s) text += (n * 7 + s * 3) % 5 == 0 ? '1' : '0';
    text += "*\r\n";
  }
  return text + "C1234*\r\n\x03";
}

// The program owns and may drop the link it opens, while the line has to live on for the waiter.
// So it gets this thin end instead of the line itself.
class LineEnd : public SerialLink {
 public:
  explicit LineEnd(RandomLine& line) : line_(line) {}
  void Write(std::string_view bytes) override { line_.Write(bytes); }
  std::size_t BytesWaiting() override { return line_.BytesWaiting(); }
  std::string Read(std::size_t n) override { return line_.Read(n); }

 private:
  RandomLine& line_;
};

}  // namespace

void RandomLine::Write(std::string_view bytes) {
  // The exchange clears the failure before the throw, so it strikes once and the next write works.
  // The bytes of the failed write are not kept.
  if (writeFailure_) throw RuntimeFailure(*std::exchange(writeFailure_, std::nullopt));
  sent_ += bytes;
  // Cut back to the last 4096 bytes only once 8192 are passed, so most writes move nothing. Echoes
  // look back 72 bytes at most.
  if (sent_.size() > 2 * kSentKept) sent_.erase(0, sent_.size() - kSentKept);
}

std::string RandomLine::Read(std::size_t n) {
  if (readFailure_) throw RuntimeFailure(*std::exchange(readFailure_, std::nullopt));
  // Gives fewer than n bytes if fewer have arrived. All that is handed out is also kept in taken_,
  // against which a saved reading can be compared.
  std::string out = ring_.substr(0, n);
  ring_.erase(0, out.size());
  taken_ += out;
  return out;
}

std::string_view RandomLine::LastSent(std::size_t n) const {
  const std::string_view sent = sent_;
  // Gives all there is if less was sent. The view points into sent_ and holds only until the next
  // write.
  return sent.substr(sent.size() - std::min(n, sent.size()));
}

void RandomWaiter::Wait(WakeOn wake, std::optional<Micros> deadline) {
  if (++waits_ > kWaitLimit || clock_.Now() > kTimeLimit) {
    throw test::WaitNeverEnds("the program goes on waiting without end");
  }
  if (wake.bytes == 0 && !wake.key) {
    // A pause: nothing but time can end it.
    if (deadline) clock_.AdvanceTo(*deadline);
    return;
  }
  for (;;) {
    // The conditions are tested before an event is taken, so a wait that is already met uses up no
    // input.
    if (wake.key && keys_.KeyWaiting()) return;
    if (wake.bytes > 0 && line_.BytesWaiting() >= wake.bytes) return;
    if (deadline && clock_.Now() >= *deadline) return;
    // With the input used up, a wait with a deadline runs out as it would on a silent board; one
    // without could not end.
    if (input_.Empty()) {
      if (!deadline)
        throw test::WaitNeverEnds("the board and the operator have nothing more to say");
      clock_.AdvanceTo(*deadline);
      return;
    }
    NextEvent(deadline);
  }
}

void RandomWaiter::Press(std::string_view key) {
  keys_.Press(std::string(key));
  keys_.ReleaseIdleKey();
}

void RandomWaiter::NextEvent(std::optional<Micros> deadline) {
  const std::uint8_t event = input_.Byte();
  // The low two bits are the kind of event and the upper six its parameter, from 0 to 63.
  const int parameter = event >> 2;
  switch (event & 3) {
    case kLiteral:
      line_.Arrive(input_.Bytes(static_cast<std::size_t>(parameter) + 1));
      return;
    case kFill: {
      const auto value = static_cast<char>(input_.Byte());
      line_.Arrive(std::string((static_cast<std::size_t>(parameter) + 1) * kFillUnit, value));
      return;
    }
    case kEcho:
      // These two parameters answer as a board does after a block: with the checksum digits of the
      // last 64 or 72 bytes sent.
      if (parameter == kEchoSum64 || parameter == kEchoSum72) {
        unsigned long sum = 0;
        for (char byte : line_.LastSent(parameter == kEchoSum64 ? 64 : 72)) {
          sum += static_cast<unsigned char>(byte);
        }
        line_.Arrive(SumDigits(sum));
      } else {
        // Parameters below 32 echo 1 to 32 bytes; the others echo one.
        line_.Arrive(line_.LastSent(parameter < 32 ? static_cast<std::size_t>(parameter) + 1 : 1));
      }
      return;
    default:
      break;
  }
  if (parameter < static_cast<int>(kKeys.size())) {
    Press(kKeys[static_cast<std::size_t>(parameter)]);
  } else if (parameter == kKeyByte) {
    Press(std::string(1, static_cast<char>(input_.Byte())));
  } else if (parameter == kKeyExtended) {
    Press(ExtendedKey(static_cast<char>(input_.Byte())));
  } else if (parameter >= kFirstStep && parameter <= kLastStep) {
    // Each step parameter doubles the time: the third one is four units. The cut at the deadline
    // keeps the clock from running past the end of the wait.
    Micros until = clock_.Now() + (kStepUnit << (parameter - kFirstStep));
    if (deadline && *deadline < until) until = *deadline;
    clock_.AdvanceTo(until);
  } else if (parameter == kFailRead57) {
    // Only arms the failure; it is thrown at the program's next read, not from this wait.
    line_.FailNextRead(ErrorNumber::kDeviceIoError);
  } else if (parameter == kFailRead69) {
    line_.FailNextRead(ErrorNumber::kCommBufferOverflow);
  } else if (parameter == kFailWrite24) {
    line_.FailNextWrite(ErrorNumber::kDeviceTimeout);
  } else if (deadline) {
    // Parameters without a meaning let the wait run out. If it has no deadline they do nothing,
    // and the loop takes the next event.
    clock_.AdvanceTo(*deadline);
  }
}

const std::vector<std::pair<std::string, std::string>>& CommonFiles() {
  static const std::vector<std::pair<std::string, std::string>> files = {
      {"EMPTY.BIN", ""},
      {"SMALL.BIN", Pattern(100, 7)},
      {"FULL.BIN", Pattern(8192, 13)},
      {"HUGE.BIN", Pattern(40000, 5)},
      {"BAD.MAC", "ZEV1"},
      {"SHORT.MAC", "ZEV130 N" + Pattern(100, 3)},
      {"S131.MAC", "ZEV131 O" + Pattern(100, 3)},
      {"LONG.MAC", "ZEV131 N" + Pattern(20000, 11)},
      {"M131.MAC", MacImage(true)},
      {"M130.MAC", MacImage(false)},
      {"EMPTY.JED", ""},
      {"T.JED", JedecText()},
  };
  return files;
}

void PutFiles(test::MemoryFileStore& files, const RunSetup& setup) {
  for (const auto& [name, data] : CommonFiles()) files.Put(name, data);
  if (setup.crowded) {
    // Older than the common files, so those stay at the top of the list.
    for (int n = 0; n < 120; ++n) {
      files.Put("OLD" + std::to_string(n) + (n % 2 == 0 ? ".MAC" : ".BIN"), "ZEV130 N", n + 1);
    }
  }
  constexpr const char* kOwnNames[] = {"FUZZ.BIN", "FUZZ.MAC", "FUZZ.JED"};
  // An extension of 3 or more means the setup brings no file of its own.
  if (setup.ownExtension < 3) files.Put(kOwnNames[setup.ownExtension], setup.ownFile);
  if (setup.diskFull) files.diskFullAfter = setup.diskFullAfter;
  if (setup.createFails) files.failCreate = ErrorNumber::kPermissionDenied;
}

std::unique_ptr<SerialLink> RandomBoard::Opener::Open(const std::string&) {
  return std::make_unique<LineEnd>(line_);
}

RandomBoard::RandomBoard(FuzzInput& input)
    : input_(input),
      setup_(ReadSetup(input)),
      waiter_(input_, clock_, keys_, line_),
      tones_(clock_, waiter_, sink_),
      opener_(line_),
      platform_{screen_, keys_, tones_, clock_, waiter_, files_, opener_},
      program_(platform_) {
  PutFiles(files_, setup_);
}

void RandomBoard::Run() { RunOperation(program_, setup_); }

}  // namespace zev::fuzz
