// Writes the seed corpus of every target into <out>/<target>/: small made-up
// inputs, the JEDEC fixtures of the given folder if there is one, and for the
// operations target whole runs recorded against the simulated board (each
// byte the program reads and each key, in the order it takes them), so the
// fuzzer starts from complete readings, checks, programmings and conversions.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "formats/intel_hex.h"
#include "formats/jedec.h"
#include "formats/jedec_image.h"
#include "formats/listing.h"
#include "formats/s_record.h"
#include "fuzz/board_events.h"
#include "fuzz/random_board.h"
#include "fuzz/run_operation.h"
#include "platform/error_number.h"
#include "platform/keyboard.h"
#include "sim/board.h"
#include "tests/support/scenario.h"

namespace fs = std::filesystem;

namespace zev::fuzz {

namespace {

// Binary mode keeps the CR, LF and zero bytes of a seed as they are. A file of the same name from
// an earlier run is replaced.
void WriteSeed(const fs::path& dir, const std::string& name, const std::string& data) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << data;
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reference points into the static list behind CommonFiles(), so it stays valid after the
// return. An unknown name throws instead of giving an empty seed.
const std::string& Common(const std::string& name) {
  for (const auto& [fileName, data] : CommonFiles()) {
    if (fileName == name) return data;
  }
  throw std::logic_error("no common file " + name);
}

// The host's reads become board events, its key reads key events.
class RecordingLink : public SerialLink {
 public:
  RecordingLink(test::SimLine& line, EventWriter& events) : line_(line), events_(events) {}
  // Writes leave no event: on replay the program makes them again by itself.
  void Write(std::string_view bytes) override { line_.Write(bytes); }
  std::size_t BytesWaiting() override { return line_.BytesWaiting(); }
  std::string Read(std::size_t n) override {
    std::string bytes = line_.Read(n);
    // Recorded as the program takes the bytes, not as they arrive, so the events stand in the
    // order of its reads.
    events_.Board(bytes);
    return bytes;
  }

 private:
  test::SimLine& line_;
  EventWriter& events_;
};

// Each link opened shares the one line and the one event list, so a port opened again goes on with
// the same recording.
class RecordingOpener : public SerialOpener {
 public:
  RecordingOpener(test::SimLine& line, EventWriter& events) : line_(line), events_(events) {}
  std::unique_ptr<SerialLink> Open(const std::string&) override {
    return std::make_unique<RecordingLink>(line_, events_);
  }

 private:
  test::SimLine& line_;
  EventWriter& events_;
};

class RecordingKeyboard : public Keyboard {
 public:
  RecordingKeyboard(test::ScriptedKeyboard& keys, EventWriter& events)
      : keys_(keys), events_(events) {}
  std::optional<std::string> ReadKey() override {
    auto key = keys_.ReadKey();
    // A look at the keyboard that finds no key leaves no event; only keys really taken are
    // replayed.
    if (key) events_.Key(*key);
    return key;
  }
  bool KeyWaiting() const override { return keys_.KeyWaiting(); }

 private:
  test::ScriptedKeyboard& keys_;
  EventWriter& events_;
};

// Time the simulated board took becomes time events; a wait that ran out
// becomes a wait to its deadline.
class RecordingWaiter : public Waiter {
 public:
  RecordingWaiter(test::VirtualWaiter& inner, test::FakeClock& clock, test::ScriptedKeyboard& keys,
                  test::SimLine& line, EventWriter& events)
      : inner_(inner), clock_(clock), keys_(keys), line_(line), events_(events) {}
  void Wait(WakeOn wake, std::optional<Micros> deadline) override {
    const Micros start = clock_.Now();
    inner_.Wait(wake, deadline);
    // A pause for time alone is left out, because RandomWaiter takes such a wait straight to its
    // deadline without reading an event. An event written here would be left over for the next
    // wait and shift all that follow.
    if (wake.bytes == 0 && !wake.key) return;
    // Asked again after the inner wait, with the same two conditions that end a wait in
    // RandomWaiter. A wait met right at its deadline therefore counts as woken.
    const bool woken =
        (wake.key && keys_.KeyWaiting()) || (wake.bytes > 0 && line_.BytesWaiting() >= wake.bytes);
    if (!woken && deadline && clock_.Now() >= *deadline) {
      events_.ToDeadline();
    } else {
      // A wait begun at 1000 and woken at 1250 records an advance of 250. It is written before the
      // bytes or key that ended the wait, since the program takes those only after this returns.
      events_.Advance(clock_.Now() - start);
    }
  }

 private:
  test::VirtualWaiter& inner_;
  test::FakeClock& clock_;
  test::ScriptedKeyboard& keys_;
  test::SimLine& line_;
  EventWriter& events_;
};

// The name becomes the seed's file name and the setup goes to the front of the seed. The board and
// the keys serve only to make the recording; their effect reaches the seed as events.
struct Recording {
  std::string name;
  RunSetup setup;
  sim::BoardConfig board;
  std::vector<std::string> keys;
};

// Runs one operation to its end against the simulated board, with the recording wrappers between
// program and board. Most of the objects hold references to ones declared above them, so the order
// of the declarations matters.
std::string Record(const Recording& r) {
  sim::Board board(r.board);
  test::FakeClock clock;
  TextScreen screen;
  test::ScriptedKeyboard keys;
  test::SimLine line(board, clock);
  test::VirtualWaiter inner(clock, keys, line, [&screen] { return screen.Dump(); });
  EventWriter events;
  RecordingKeyboard keyboard(keys, events);
  RecordingWaiter waiter(inner, clock, keys, line, events);
  SilentSink sink;
  TonePlayer tones(clock, waiter, sink);
  test::MemoryFileStore files;
  // RandomBoard fills its store with the same call, so a replayed run finds the same files and the
  // recorded picker keys land on the same entry.
  PutFiles(files, r.setup);
  RecordingOpener opener(line, events);
  Platform platform{screen, keyboard, tones, clock, waiter, files, opener};
  Program program(platform);
  // All keys are pressed before the run starts; the program takes them one by one as its prompts
  // come up.
  for (const std::string& key : r.keys) keys.Press(key);
  try {
    RunOperation(program, r.setup);
  } catch (const ProgramExit&) {
  } catch (const RuntimeFailure&) {
  } catch (const test::WaitNeverEnds&) {
    // The keys ran out early; what was recorded is still a good start.
  }
  // The setup comes first because RandomBoard reads it from the front of the input before any
  // event. Runs that ended in one of the exceptions above get here too.
  return WriteSetup(r.setup) + events.Text();
}

// The picker's keys to choose a file: Down to its entry, then Enter.
std::vector<std::string> Choose(const RunSetup& setup, std::string_view ext1, std::string_view ext2,
                                const std::string& name) {
  // The listing is built from the same files and extensions as the program's own, so the count of
  // Downs fits what the picker shows.
  test::MemoryFileStore files;
  PutFiles(files, setup);
  // Only the names and their order are used here, so every time is turned into an empty LocalTime.
  const Listing listing =
      ListDirectory(files.List(), ext1, ext2, [](std::int64_t) { return LocalTime{}; });
  std::vector<std::string> keys;
  // One Down for each name ahead of the wanted one: the third entry takes two Downs. A name that
  // isn't listed gives a Down for every entry.
  for (const std::string& listed : listing.names) {
    if (listed == name) break;
    keys.push_back(ExtendedKey(scan::kDown));
  }
  keys.push_back("\r");
  return keys;
}

// One key for each character, so "ab1\r  " becomes six keys. Keys without a character, such as
// Down, have to come from ExtendedKey.
std::vector<std::string> Keys(std::string_view text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

RunSetup Setup(Operation operation, bool board131 = false) {
  RunSetup setup;
  setup.operation = operation;
  setup.board131 = board131;
  return setup;
}

sim::BoardConfig Board(int model) {
  sim::BoardConfig config;
  config.model = model;
  return config;
}

// Lists the runs to record: first every operation on both board models, then single cases on the
// 130. The names must differ, as each one becomes a file in the same folder.
std::vector<Recording> Recordings(const std::vector<std::string>& jedecFixtures) {
  using sim::EpromType;
  std::vector<Recording> all;
  // Setup and board are taken by value, so the code below can go on changing its variables without
  // touching runs already added.
  auto add = [&](std::string name, RunSetup setup, sim::BoardConfig board,
                 std::vector<std::string> keys) {
    all.push_back({std::move(name), std::move(setup), std::move(board), std::move(keys)});
  };

  for (const int model : {130, 131}) {
    const bool b131 = model == 131;
    const std::string m = std::to_string(model);
    sim::BoardConfig board = Board(model);
    board.epr1 = sim::PatternEprom(EpromType::k27C64);
    board.epr2 = sim::BlankEprom(EpromType::k27C128);
    board.mach = sim::PatternMach();
    // The keys are the file name, Enter, and spaces for the prompts that follow.
    add("read_epr1_" + m, Setup(Operation::kReadEpr1, b131), board, Keys("ab1\r  "));
    add("read_epr2_" + m, Setup(Operation::kReadEpr2, b131), board, Keys("COPY\r  "));
    add("read_mach_" + m, Setup(Operation::kReadMach, b131), board, Keys("MACH\r  "));
    add("blank_epr1_" + m, Setup(Operation::kBlankEpr1, b131), board, Keys("   "));
    add("blank_epr2_" + m, Setup(Operation::kBlankEpr2, b131), board, Keys("   "));
    add("blank_mach_" + m, Setup(Operation::kBlankMach, b131), board, Keys("   "));
    sim::BoardConfig blank = Board(model);
    blank.epr2 = sim::BlankEprom(EpromType::k27C64);
    add("blank_mach_erased_" + m, Setup(Operation::kBlankMach, b131), blank, Keys("   "));
    add("erase_mach_" + m, Setup(Operation::kEraseMach, b131), blank, Keys("   "));
    sim::BoardConfig stubborn = blank;
    stubborn.faults.eraseCommandFailures = 4;
    add("erase_mach_fails_" + m, Setup(Operation::kEraseMach, b131), stubborn, Keys("   "));

    const RunSetup epr2 = Setup(Operation::kProgramEpr2, b131);
    // FULL.BIN has 8192 bytes, just what a 27C64 holds.
    add("program_epr2_bin_" + m, epr2, blank,
        Then(Keys(" "), Then(Choose(epr2, "BIN", "MAC", "FULL.BIN"), Keys("   "))));
    sim::BoardConfig big = blank;
    big.epr2 = sim::BlankEprom(EpromType::k27C128);
    add("program_epr2_mac_" + m, epr2, big,
        Then(Keys(" "), Then(Choose(epr2, "BIN", "MAC", "M130.MAC"), Keys("   "))));

    RunSetup mach = Setup(Operation::kProgramMach, b131);
    const std::string image = b131 ? "M131.MAC" : "M130.MAC";
    add("program_mach_" + m, mach, blank, Then(Choose(mach, "MAC", "", image), Keys("   ")));
    // Each board is given the other one's image. Its header begins "ZEV131 " where "ZEV130 " is
    // wanted, or the other way round, so the header check turns it down.
    add("program_mach_refused_" + m, mach, blank,
        Then(Choose(mach, "MAC", "", b131 ? "M130.MAC" : "M131.MAC"), Keys("   ")));
    sim::BoardConfig slow = blank;
    // 2500 ms, so the recording gets long waits as well as short ones.
    slow.switchDelay = 2500 * kMicrosPerMilli;
    slow.faults.eraseFailures = 2;
    slow.faults.askBlock62 = true;
    // Set only now, after the two runs above were added without it. The slow run thus has
    // protection on for the 131 and off for the 130.
    mach.protection = b131;
    add("program_mach_slow_" + m, mach, slow, Then(Choose(mach, "MAC", "", image), Keys("   ")));

    const RunSetup convert = Setup(Operation::kConvertJedec, b131);
    add("convert_" + m, convert, blank, Then(Choose(convert, "JED", "", "T.JED"), Keys(" ")));
    for (std::size_t k = 0; k < jedecFixtures.size(); ++k) {
      RunSetup own = convert;
      // Extension 2 makes PutFiles store the fixture as FUZZ.JED, which is the name the picker
      // keys below look for.
      own.ownExtension = 2;
      own.ownFile = jedecFixtures[k];
      add("convert_fixture" + std::to_string(k) + "_" + m, own, blank,
          Then(Choose(own, "JED", "", "FUZZ.JED"), Keys(" ")));
    }

    // This setup is the same for both models; only the simulated board differs.
    const RunSetup console = Setup(Operation::kWholeConsole);
    add("console_quit_" + m, console, board, Keys("Q"));
    add("console_read_" + m, console, board, Keys("3X\r  Q"));
    add("console_toggle_erase_" + m, console, blank, Keys("RE  Q"));
  }
  RunSetup crowdedEpr2 = Setup(Operation::kProgramEpr2);
  crowdedEpr2.crowded = true;
  sim::BoardConfig blank = Board(130);
  blank.epr2 = sim::BlankEprom(EpromType::k27C64);
  add("program_epr2_crowded", crowdedEpr2, blank,
      Then(Keys(" "), Then(Choose(crowdedEpr2, "BIN", "MAC", "OLD1.MAC"), Keys("   "))));
  RunSetup crowdedMach = Setup(Operation::kProgramMach);
  crowdedMach.crowded = true;
  // OLD0.MAC has the lowest time of the 120 added files, so the picker has to go down past the
  // common images to reach it.
  add("program_mach_crowded", crowdedMach, blank,
      Then(Choose(crowdedMach, "MAC", "", "OLD0.MAC"), Keys("   ")));
  sim::BoardConfig wrong = Board(130);
  wrong.switchWrong = true;
  add("read_epr1_switch", Setup(Operation::kReadEpr1), wrong, Keys("W\r  "));
  add("console_switch", Setup(Operation::kWholeConsole), wrong, Keys("  F"));
  RunSetup full = Setup(Operation::kReadEpr1);
  full.diskFull = true;
  // PutFiles passes this limit, 3880, to the store only when diskFull is set, so both fields are
  // needed.
  full.diskFullAfter = 97 * 40;
  sim::BoardConfig board = Board(130);
  board.epr1 = sim::PatternEprom(EpromType::k27C64);
  add("read_epr1_disk_full", full, board, Keys("D\r  "));
  return all;
}

// After the two leading bytes, each file is its name behind a length byte, then two fields of four
// bytes, each behind a 4. A name may have 255 characters at most, or its length would not fit.
std::string ListingSeed(const std::vector<std::pair<std::string, std::uint64_t>>& files,
                        std::uint8_t choice) {
  std::string seed(1, static_cast<char>(choice));
  seed += '\0';  // no loose line
  for (const auto& [name, size] : files) {
    seed += static_cast<char>(name.size());
    seed += name;
    seed += '\4';
    // High byte first, the cast keeping the low eight bits of each shift: 8192 gives 00 00 20 00.
    for (int shift = 24; shift >= 0; shift -= 8) seed += static_cast<char>(size >> shift);
    seed += '\4';
    // The count is needed because of the zero byte: without it the string would end after the
    // first character.
    seed += std::string("\x65\x00\x10\x20", 4);
  }
  return seed;
}

// Wire bytes as the COM-PORT target reads them: pieces of at most 255
// bytes, each behind its length.
std::string InPieces(const std::string& wire, std::size_t piece) {
  // The piece size must be from 1 to 255: zero would not move on, and a larger one would not fit
  // the length byte. 600 bytes in pieces of 255 give 255, 255 and 90.
  std::string seed;
  for (std::size_t at = 0; at < wire.size(); at += piece) {
    const std::string part = wire.substr(at, piece);
    seed += static_cast<char>(part.size());
    seed += part;
  }
  return seed;
}

std::string TelnetBytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// IAC SB 44 <bytes> IAC SE
std::string ComPortAnswer(std::initializer_list<int> values) {
  // The values go in as they are, without doubling, so none of them may be 255: the reader would
  // take it for an IAC.
  return TelnetBytes({255, 250, 44}) + TelnetBytes(values) + TelnetBytes({255, 240});
}

void WriteComPortSeeds(const fs::path& dir) {
  // A ser2net greeting, its answers to the board's settings, then data with
  // a doubled IAC in it.
  const std::string greeting = TelnetBytes(
      {255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44});
  // In the COM-PORT option a server answers with the client's command number plus 100, so 101
  // answers the baud rate. Its value is four bytes, high byte first: 0x2580 is 9600.
  const std::string answers = ComPortAnswer({101, 0, 0, 0x25, 0x80}) + ComPortAnswer({102, 8}) +
                              ComPortAnswer({103, 1}) + ComPortAnswer({104, 2}) +
                              ComPortAnswer({105, 1}) + ComPortAnswer({106, 0}) +
                              ComPortAnswer({107, 0x30}) + ComPortAnswer({105, 8});
  const std::string session = greeting + answers + "ZEV130 V2.00" + TelnetBytes({255, 255});
  WriteSeed(dir, "ser2net", InPieces(session, 255));
  // The same session in single bytes, so every Telnet sequence is split at each possible place.
  WriteSeed(dir, "ser2net_bytewise", InPieces(session, 1));
  // A round is 20 bytes and the greeting 21. In pieces of 7 the greeting ends on a cut, and the
  // later cuts then move through the rounds until each position has been hit.
  std::string storm;
  for (int i = 0; i < 60; ++i) {
    storm += TelnetBytes({255, 251, 44, 255, 253, 1}) + ComPortAnswer({107, i}) +
             ComPortAnswer({106, i & 0x1E});
  }
  WriteSeed(dir, "storm", InPieces(greeting + storm, 7));
  // The subnegotiation is opened but no IAC SE follows: 2004 bytes in ten pieces of 200 and one of
  // 4.
  WriteSeed(dir, "endless_sub",
            InPieces(TelnetBytes({255, 250, 44, 107}) + std::string(2000, '0'), 200));
}

// Each folder carries the name of its target. What stands before the data in a seed is laid out as
// that target reads it, so a change to a target's input has to be made here too.
void WriteAll(const fs::path& out, const std::vector<std::string>& jedecFixtures) {
  const fs::path jedec = out / "jedec_fuzz";
  WriteSeed(jedec, "common_t", std::string(1, '\x10') + Common("T.JED"));
  // Mixes CRLF, CR and LF line ends, and puts two fuse entries on one line.
  WriteSeed(jedec, "short_lines", "\x05L00000 1101\r\nL00070 0011,L1*\rN note\nL 1\n");
  for (std::size_t k = 0; k < jedecFixtures.size(); ++k) {
    WriteSeed(jedec, "fixture" + std::to_string(k), std::string(1, '\x40') + jedecFixtures[k]);
  }

  const fs::path loader = out / "mac_loader_fuzz";
  for (const auto& [name, data] : CommonFiles()) {
    if (name.ends_with(".MAC")) {
      // The loader target takes the board from the low bit of the first byte. Every image goes to
      // both boards, so the header check sees matching and foreign headers.
      WriteSeed(loader, name + "_130", std::string(1, '\0') + data);
      WriteSeed(loader, name + "_131", std::string(1, '\1') + data);
    }
  }
  // Converted images, as a programming run might load them.
  test::MemoryFileStore files;
  files.Put("T.JED", Common("T.JED"));
  std::vector<std::uint16_t> cells(kConvertedCellCount);
  // The fuses are analysed once, and both boards' files are then built from the same cells.
  AnalyseFuses(ReadFuseLines(*files.OpenRead("T.JED")), ConvertedCells(cells.data(), cells.size()));
  for (const bool b131 : {false, true}) {
    WriteSeed(loader, b131 ? "converted_131" : "converted_130",
              std::string(1, b131 ? '\1' : '\0') +
                  ConvertedMacFile(ConstConvertedCells(cells.data(), cells.size()),
                                   b131 ? BoardModel::k131 : BoardModel::k130,
                                   b131 ? MachProtection::kSet : MachProtection::kClear));
  }

  const fs::path listing = out / "listing_fuzz";
  // The names include lower case, a space, a comma, a stem of more than eight characters and an
  // empty stem; the sizes include 0.
  WriteSeed(
      listing, "bin_mac",
      ListingSeed(
          {{"TEST.BIN", 8192}, {"a b,c.mac", 9008}, {"LONGERNAME.BIN", 123456789}, {".BIN", 0}},
          0x00));
  WriteSeed(listing, "jed", ListingSeed({{"M130.JED", 33000}, {"x.jed", 1}}, 0x0E));

  const fs::path names = out / "name_entry_fuzz";
  // The first byte is the mode, even for the name entry alone. The strings with a zero byte need
  // their length given, or they would end there.
  WriteSeed(names, "plain", std::string("\0TEST\r", 6));
  // The backspace turns AB into A, and the zero byte with H is a key without a character, which is
  // ignored. The line grows to "ACDE,F  " until Esc empties it, so the name is empty.
  WriteSeed(names, "edited", std::string("\0ab\bc\0Hde,f  \x1B", 14));
  // The line is full after 40 of the 45 letters, so the slash and the dot are dropped as well.
  WriteSeed(names, "long", std::string(1, '\0') + std::string(45, 'x') + "/.\r");
  // An odd mode runs a device reading. Bit 1 picks the device, so 1 reads EPROM 1 and the 3 below
  // reads EPROM 2.
  WriteSeed(names, "read_epr1", std::string("\1 DATA \r", 8));
  WriteSeed(names, "read_mach", std::string("\3mach\r", 6));

  // The first byte picks the EPROM and what the rest is (fuzz/record_model.h):
  // 0 text for an 8192-byte EPROM, 0x3F text for a 16-byte one, 0x7F
  // records to assemble for it, 0x80 an image to write.
  constexpr char kText8192 = 0;
  constexpr char kText16 = 0x3F;
  constexpr char kRecords16 = 0x7F;
  constexpr char kImage = '\x80';
  std::string pattern;
  // The cast keeps the low eight bits, so 7 * 37 = 259 becomes 3. The 16 bytes all differ, which
  // shows up any that are swapped.
  for (int k = 0; k < 16; ++k) pattern += static_cast<char>(k * 37);
  const std::string big(8192, '\x5A');
  const fs::path hex = out / "intel_hex_fuzz";
  WriteSeed(hex, "written", kText16 + WriteIntelHex(pattern));
  WriteSeed(hex, "written_8192", kText8192 + WriteIntelHex(big));
  // The std::string around the literal is needed: a char plus a bare literal would move the
  // pointer instead of joining the two. The checksum brings each record's byte sum to zero: 02 +
  // 02 + 01 = 05 gives FB.
  WriteSeed(
      hex, "every_type",
      kText8192 + std::string(":020000020001FB\r\n:0400000300001234B3\r\n:04000200a0b0c0d01a\r\n"
                              ":020000040000FA\r\n:0400000500001234B1\r\n:0000000000\r\n"
                              ":00000001FF\r\n"));
  WriteSeed(hex, "records",
            std::string(1, kRecords16) + std::string("\0\0\0\4\1\2\3\4\x84\0\0\2\0\0", 14) +
                std::string("\0\0\x0C\2\xAA\xBB\1\0\0\0", 10));
  WriteSeed(hex, "image", kImage + pattern);

  const fs::path srec = out / "s_record_fuzz";
  WriteSeed(srec, "written", kText16 + WriteSRecord(pattern, "zevprog"));
  WriteSeed(srec, "written_8192", kText8192 + WriteSRecord(big, "zevprog"));
  // S7, S8 and S9 each end a file, so this one ends in S7 and the next two seeds have the others.
  // The checksum is FF minus the low byte of the sum: S1 adds up to 11 and gives EE. S5 and S6
  // count the three data records.
  WriteSeed(srec, "every_type",
            kText8192 + std::string("S00600004844521B\r\nS107000001020304ee\r\n"
                                    "S20800001001020304DD\r\nS3090000002001020304CC\r\n"
                                    "S5030003F9\r\nS604000003F8\r\nS70500000000FA\r\n"));
  WriteSeed(srec, "s8_end", kText8192 + std::string("S20800001001020304DD\nS804000000FB\n"));
  // Ends without a line break after the last record.
  WriteSeed(srec, "s9_end", kText16 + std::string("S107000001020304EE\nS9031234B6"));
  WriteSeed(srec, "records",
            std::string(1, kRecords16) +
                std::string("\0\3\0\0H\1\6\0\0\1\2\3\4\x85\2\0\1\x09\2\0\0", 21));
  // The header name stands behind its length, 7, and the image follows.
  WriteSeed(srec, "image", kImage + std::string("\x07zevprog", 8) + pattern);

  WriteComPortSeeds(out / "com_port_client_fuzz");

  const fs::path operations = out / "operations_fuzz";
  // Each recording gets its own board, clock and files, so no run depends on the one before.
  for (const Recording& r : Recordings(jedecFixtures)) WriteSeed(operations, r.name, Record(r));
}

}  // namespace

}  // namespace zev::fuzz

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_fuzz_seeds OUT_DIR [JEDEC_FIXTURE_DIR]\n";
    return 2;
  }
  std::vector<std::string> fixtures;
  // Without a fixture folder the list stays empty and all other seeds are still written.
  if (argc > 2 && fs::is_directory(argv[2])) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(argv[2])) {
      // The comparison is exact, so ".jed" in lower case is passed over.
      if (entry.path().extension() == ".JED") paths.push_back(entry.path());
    }
    // A directory is listed in no fixed order. Sorting keeps each fixture's number, and so its
    // seed names, the same from run to run.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
      const std::string data = zev::fuzz::ReadWhole(path);
      // A fixture of 65535 bytes is still taken, one of 65536 is left out.
      if (data.size() <= 0xFFFF) fixtures.push_back(data);
    }
  }
  zev::fuzz::WriteAll(argv[1], fixtures);
  return 0;
}
