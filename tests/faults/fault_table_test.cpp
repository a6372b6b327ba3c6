// Every fault of the board, the line and the directory, one row each, run
// through the whole program from the menu: what the operator sees and hears,
// how the run goes on afterwards, and that no file already on disk is lost.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "tests/faults/fault_rig.h"
#include "zevprog/operations.h"

namespace zev {
namespace {

using Board = sim::BoardConfig;
using sim::Faults;
using test::Message;
using test::Rig;
using test::Tune;
using test::Where;
using BoardSetup = std::function<void(Board&)>;
using Arming = std::function<void(Rig&)>;

constexpr char kWrong = 'X';  // an answer other than the echo
constexpr char kStray = '#';  // a byte the board sends unasked
constexpr char kBlankRow[] =
    "                                                                                ";

enum class Outcome {
  kBackToTitle,   // the title, a new identification and the link check, then the menu
  kMenuRedrawn,   // the menu again with nothing sent to the board in between
  kProgramEnds,   // the program ends, status 0, without the menu again
  kWaitsForEver,  // a wait that no key ends
};
using enum Outcome;

struct Case {
  std::string_view name;
  BoardSetup board;
  std::string_view menuKeys;  // read by the menu
  std::string_view keys;      // the rest; the last is Q (at the menu) or F (at a prompt)
  Message message;
  Outcome outcome = kBackToTitle;
  std::string_view sent = {};  // all the host sent, where the row gives it
  // The line or the directory, made faulty at the key that starts the
  // operation (before the run when the row has no menu keys).
  Arming arm = {};
  std::string_view written = {};  // the one old file the run replaces, and with what
  std::string (*writtenData)() = nullptr;
  bool resetBoard = false;  // the operator resets the board when the message shows

  Case Arms(Arming a) const {
    Case c = *this;
    c.arm = std::move(a);
    return c;
  }
  Case Writes(std::string_view file, std::string (*data)()) const {
    Case c = *this;
    c.written = file;
    c.writtenData = data;
    return c;
  }
  Case ResettingBoard() const {
    Case c = *this;
    c.resetBoard = true;
    return c;
  }
};

Case Row(std::string_view name, BoardSetup board, std::string_view menuKeys, std::string_view keys,
         Message message, Outcome outcome = kBackToTitle, std::string_view sent = {}) {
  return {name, std::move(board), menuKeys, keys, message, outcome, sent};
}

template <typename Field, typename Value>
BoardSetup Injects(Field Faults::*field, Value value) {
  return [field, value](Board& b) { b.faults.*field = value; };
}
BoardSetup WrongEcho(std::string command) {
  return [command](Board& b) { b.faults.wrongEcho[command] = kWrong; };
}
BoardSetup SilentAfter(std::string command) {
  return [command](Board& b) { b.faults.silentAfter = command; };
}
BoardSetup StrayAfter(std::string command) {
  return [command](Board& b) { b.faults.strayByteAfter[command] = kStray; };
}
BoardSetup On131(BoardSetup then) {
  return [then](Board& b) {
    b.model = 131;
    then(b);
  };
}
void SwitchesWrong(Board& b) { b.switchWrong = true; }
// The EPROM in EPR2 is not blank, so the board waits for no block when the
// host gives up after the blank test.
BoardSetup ProgrammedEpr2(BoardSetup then) {
  return [then](Board& b) {
    b.epr2 = sim::PatternEprom(sim::EpromType::k27C64);
    then(b);
  };
}

Arming ReadFails(ErrorNumber number) {
  return [number](Rig& r) { r.s.line().FailNextRead(number); };
}
Arming WriteFails(ErrorNumber number) {
  return [number](Rig& r) { r.s.line().FailNextWrite(number); };
}
Arming LosesLineAfter(std::size_t bytes) {
  return [bytes](Rig& r) { r.s.line().LoseAfter(bytes); };
}
Arming Floods(char byte, std::size_t after = 0) {
  return [byte, after](Rig& r) { r.s.line().Flood(byte, after); };
}
// Each block of EPROM programming takes the board this long.
void SlowBlocks(Board& b) { b.programDelay = 50 * kMicrosPerMilli; }
Arming Drops(std::string bytes) {
  return [bytes](Rig& r) { r.s.line().dropped = bytes; };
}
Arming Vanishes(std::string name) {
  return [name](Rig& r) { r.store.gone = name; };
}
Arming Unreadable(std::string name) {
  return [name](Rig& r) { r.store.unreadable = name; };
}
Arming DiskFullAfter(std::size_t bytes) {
  return [bytes](Rig& r) { r.s.files().diskFullAfter = bytes; };
}
void ReadOnly(Rig& r) { r.s.files().failCreate = ErrorNumber::kPermissionDenied; }
// Only reading operations run: a full, read-only disk must change nothing.
void ReadOnlyAndFull(Rig& r) {
  ReadOnly(r);
  r.s.files().diskFullAfter = 0;
}
// Every value 10: each 130 block of 72 bytes 0x5A sums to 0x1950, digits only,
// while the 4392 values sum to 43920 = 0xAB90, so only the final checksum
// differs when the board writes its digits in lower case.
void AllTensImage(Rig& r) {
  r.s.files().Put("IMAGE.MAC", test::Mac130File(std::vector<std::uint8_t>(4392, 10)), 21);
}
// A 131 image offered to a 130 board.
void Image131(Rig& r) { r.s.files().Put("IMAGE.MAC", test::Mac131File(sim::PatternMach()), 21); }

constexpr Message Shown(int row, int col, std::string_view text, int fg, int bg,
                        Tune tune = Tune::kNone, Where where = Where::kAtPrompt) {
  return {row, col, text, fg, bg, tune, where};
}
constexpr Message Blinking(std::string_view text, int col, Tune tune = Tune::kNone) {
  return Shown(12, col, text, 30, 0, tune);
}
constexpr Message Fault(std::string_view text, int col) {
  return Blinking(text, col, Tune::kError);
}
constexpr Message Success(std::string_view text, int col, int fg, int bg) {
  return Shown(12, col, text, fg, bg, Tune::kSuccess);
}
// The error handler's generic text; a two-digit number makes it 18 cells.
constexpr Message Generic(std::string_view text) {
  return Shown(12, 31, text, 14, 0, Tune::kError);
}
constexpr Message AtEnd(int row, int col, std::string_view text, int fg, int bg) {
  return Shown(row, col, text, fg, bg, Tune::kNone, Where::kAtEnd);
}

constexpr Message kCableHint =
    Shown(14, 8, "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET", 7, 0);
constexpr Message kNotFound = Shown(12, 28, " FICHIER INTROUVABLE ...", 14, 0, Tune::kNotFound);
constexpr Message kWaitingAtKey =
    Shown(12, 32, "ATTENTE REPONSE", 30, 0, Tune::kNone, Where::kAtKey);
constexpr Message kNothing{};
// The message row as the last reply left it: blank, nothing written after.
constexpr Message kSilentEnd = AtEnd(12, 1, std::string_view(kBlankRow, 80), 15, 0);
constexpr Message kInterruption = Blinking("DEMANDE D'INTERRUPTION", 29);
constexpr Message kInterruptionBlanks = Blinking(" DEMANDE D'INTERRUPTION ", 28);
constexpr Message kResetMessage = Blinking("faire un RESET et relancer le programme", 20);
constexpr Message kSwitches =
    Fault(" ** ERREUR DE POSITION DES MINI-INTERRUPTEURS DE LA CARTE ** ", 10);
constexpr Message kTypeUnknown = Fault(" ** TYPE D'EPROM INCONNU ** ", 26);
constexpr Message kMachValueBad = Fault(" ** VALEUR MACH INCORRECTE ** ", 25);
constexpr Message kMachDialogue = Fault(" DEFAUT DIALOGUE, faire un RESET et recommencer ", 16);
constexpr Message kMachProgFault = Fault(" * DEFAUT PROG * ", 32);
constexpr Message kMachChecksum = Fault(" ** DEFAUT CHEKSUM ** ", 29);
constexpr Message kMachVierge = Success(" ** MACH VIERGE **", 31, 10, 0);
constexpr Message kMachOk = Success(" ** PROGRAMMATION OK ** ", 28, 14, 1);
constexpr Message kErased = Success("** Le MACH est EFFACE **", 28, 10, 0);
constexpr Message kEpr2Dialogue = AtEnd(6, 1, "DEFAUT de DIALOGUE ", 15, 0);

// What a successful reading saves: the EPROMs of the board as the test sets
// it up, and the blank MACH (every value 15: both bytes of a pair are 0x0F).
std::string Epr1Contents() { return sim::PatternEprom(sim::EpromType::k27C64).contents; }
std::string Epr2Contents() { return std::string(8192, '\xFF'); }
std::string BlankMachFile() {
  std::string file = "ZEV130 N";
  for (int i = 0; i < 4392; ++i) file += "\x0F\x0F";
  return file + std::string(216, '\xFF');
}
// The stray byte is taken as the answer to "1", the echo of "1" as the type
// (27C64), so the 32 blocks start one byte early: the echoed "1", then the
// EPROM's first 8191 bytes.
std::string ShiftedEpr1Contents() { return "1" + Epr1Contents().substr(0, 8191); }

const Case kCases[] = {
    // S: identification; the acknowledgement's value is not examined.
    Row("S_WrongEcho", WrongEcho("S"), "8", " Q", kMachVierge, kBackToTitle, "S?VMS?"),
    // No identity: the cable hint, then the title and "S" again until F.
    Row("S_Silence", SilentAfter("S"), "", "   F", kCableHint, kProgramEnds, "SS"),
    // The identity is read one byte early; its last character, "0", is then
    // taken as the switch position.
    Row("S_StrayByte", StrayAfter("S"), "", "F", kSwitches, kProgramEnds, "S"),
    Row("S_SwitchWrong", SwitchesWrong, "", " F", kSwitches, kProgramEnds, "SS"),

    // ?: the link check takes any character and discards what follows it.
    Row("Check_WrongEcho", WrongEcho("?"), "8", " Q", kMachVierge, kBackToTitle, "S?VMS?"),
    Row("Check_Silence", {}, "", "   F", kInterruptionBlanks, kProgramEnds, "S?S?")
        .Arms(Drops("?")),
    Row("Check_StrayByte", StrayAfter("?"), "8", " Q", kMachVierge, kBackToTitle, "S?VMS?"),

    // P and P2 of EPROM programming: a wrong echo ends the program silently.
    Row("P_WrongEcho_Epr2", WrongEcho("P"), "4", " \rQ", kSilentEnd, kProgramEnds, "S?P"),
    Row("P_Unanswered_Epr2", {}, "4", " \r  Q", kInterruptionBlanks, kBackToTitle, "S?PS?")
        .Arms(Drops("P")),
    Row("P_Silence_Epr2", SilentAfter("P"), "4", " \r  Q", kInterruption, kBackToTitle, "S?P2S?"),
    Row("P_StrayByte_Epr2", StrayAfter("P"), "4", " \rQ", kSilentEnd, kProgramEnds, "S?P2"),
    Row("P2_WrongEcho", WrongEcho("P2"), "4", " \rQ", kSilentEnd, kProgramEnds, "S?P2"),
    // The type character is read with no key abort: the screen stays.
    Row("P2_Silence", SilentAfter("P2"), "4", " \r Q",
        AtEnd(2, 14, " PROGRAMMATION EPROM 2 ", 15, 1), kWaitsForEver, "S?P2"),
    Row("P2_StrayByte", ProgrammedEpr2(StrayAfter("P2")), "4", " \r Q", kTypeUnknown, kBackToTitle,
        "S?P2S?"),
    Row("Epr2_UnknownType", ProgrammedEpr2(Injects(&Faults::typeCharacter, '7')), "4", " \r Q",
        kTypeUnknown, kBackToTitle, "S?P2S?"),
    Row("Epr2_BadBlockChecksum", Injects(&Faults::badChecksumBlock, 2), "4", " \rQ", kEpr2Dialogue,
        kProgramEnds),
    Row("Epr2_LowerCaseChecksum", Injects(&Faults::lowerCaseChecksums, true), "4", " \rQ",
        kEpr2Dialogue, kProgramEnds),
    Row("Epr2_ProgrammingFails", Injects(&Faults::failProgramBlock, 3), "4", " \r Q",
        Fault(" ** DEFAUT PROGRAMMATION ** ", 26)),
    Row("Epr2_LineError", {}, "4", " \r Q", Generic(" ERREUR TYPE:  57 "), kBackToTitle, "S?PS?")
        .Arms(ReadFails(ErrorNumber::kDeviceIoError)),
    // The file is read whole before anything is sent, so the board is never
    // left waiting for blocks.
    Row("Epr2_FileVanished", {}, "4", " \r Q", kNotFound, kMenuRedrawn, "S?")
        .Arms(Vanishes("IMAGE.BIN")),
    Row("Epr2_UnreadableInput", {}, "4", " \r Q", Generic(" ERREUR TYPE:  70 "), kBackToTitle,
        "S?S?")
        .Arms(Unreadable("IMAGE.BIN")),
    Row("Epr2_ReadOnlyFullDisk", {}, "4", " \r Q", Success(" ** PROGRAMMATION OK  ** ", 28, 10, 0))
        .Arms(ReadOnlyAndFull),

    // P, PM and PR of MACH programming: a wrong echo shows the cable hint.
    Row("P_WrongEcho_Mach", WrongEcho("P"), "5", "\r Q", kCableHint, kBackToTitle, "S?PS?"),
    Row("P_Silence_Mach", SilentAfter("P"), "5", "\r  Q", kInterruption, kBackToTitle, "S?PMS?"),
    // The stray byte answers "M" while the board starts its erase and then
    // waits for blocks: the operator resets it, as the hint asks.
    Row("P_StrayByte_Mach", StrayAfter("P"), "5", "\r Q", kCableHint, kBackToTitle, "S?PMS?")
        .ResettingBoard(),
    Row("PM_WrongEcho", WrongEcho("PM"), "5", "\r Q", kCableHint, kBackToTitle, "S?PMS?")
        .ResettingBoard(),
    // A key ends the erase wait, the next one the switch wait: no message.
    Row("PM_Silence", SilentAfter("PM"), "5", "\r  Q", kWaitingAtKey, kBackToTitle, "S?PMS?"),
    // The stray byte ends the erase wait, the erase result passes for the
    // go-ahead, and the go-ahead spoils the first block's checksum.
    Row("PM_StrayByte", StrayAfter("PM"), "5", "\r Q", kMachDialogue),
    Row("PR_WrongEcho", On131(WrongEcho("PR")), "R5", "\r Q", kMachOk),
    Row("PR_Silence", On131(SilentAfter("PR")), "R5", "\r  Q", kWaitingAtKey, kBackToTitle,
        "S?PRS?"),
    Row("PR_StrayByte", On131(StrayAfter("PR")), "R5", "\r Q", kMachDialogue),

    // L and LM in the verification of a MACH programming: echoes checked.
    Row("L_WrongEcho_Verify", WrongEcho("L"), "5", "\r Q", kCableHint),
    Row("L_Silence_Verify", SilentAfter("L"), "5", "\r  Q", kInterruption),
    Row("L_StrayByte_Verify", StrayAfter("L"), "5", "\r Q", kCableHint),
    Row("LM_WrongEcho_Verify", WrongEcho("LM"), "5", "\r Q", kCableHint),
    // Only the key check between two read-back bytes lets the operator out.
    Row("LM_Silence_Verify", SilentAfter("LM"), "5", "\r Q",
        AtEnd(12, 32, " ** CONTROLE ** ", 14, 0), kWaitsForEver),
    Row("LM_StrayByte_Verify", StrayAfter("LM"), "5", "\r Q", kMachProgFault),
    Row("Mach_BadBlockChecksum", Injects(&Faults::badChecksumBlock, 3), "5", "\r Q", kMachDialogue),
    // Row 0 of the image sums to 540, so block 1 sums to 17280 - 15 * 540 = 0x23DC.
    Row("Mach_LowerCaseBlockChecksum", Injects(&Faults::lowerCaseChecksums, true), "5", "\r Q",
        kMachDialogue),
    Row("Mach_StrayReplyAfterBlock", Injects(&Faults::strayReplyAfterBlock, 5), "5", "\r Q",
        Shown(12, 27, "** PROBLEME DE DIALOGUE **", 15, 0, Tune::kError)),
    // Rows 10 on stay erased (15); position 720 must read (7 * 720 + 3) mod 16 = 3.
    Row("Mach_FinishedAfterBlock10", Injects(&Faults::finishAfterBlock, 10), "5", "\r Q",
        kMachProgFault),
    Row("Mach_Block62", Injects(&Faults::askBlock62, true), "5", "\r Q", kMachOk),
    Row("Mach_WrongReadBack", Injects(&Faults::wrongVerifyPosition, 100), "5", "\r Q",
        kMachProgFault),
    Row("Mach_WrongFinalChecksum", Injects(&Faults::wrongFinalChecksum, true), "5", "\r Q",
        kMachChecksum),
    Row("Mach_LowerCaseFinalChecksum", Injects(&Faults::lowerCaseChecksums, true), "5", "\r Q",
        kMachChecksum)
        .Arms(AllTensImage),
    // Row 13 keeps the retry notice to the end of the run.
    Row("Mach_EraseRetries", Injects(&Faults::eraseFailures, 2), "5", "\r Q",
        Shown(13, 1, " ESSAIS EFFACEMENT ", 7, 0, Tune::kSuccess)),
    Row("Mach_Overflow", {}, "5", "\r Q", Generic(" ERREUR TYPE:  69 "), kBackToTitle, "S?PS?")
        .Arms(ReadFails(ErrorNumber::kCommBufferOverflow)),
    Row("Mach_FileVanished", {}, "5", "\r Q", kNotFound, kMenuRedrawn, "S?")
        .Arms(Vanishes("IMAGE.MAC")),
    Row("Mach_UnreadableInput", {}, "5", "\r Q", Generic(" ERREUR TYPE:  70 "), kBackToTitle,
        "S?S?")
        .Arms(Unreadable("IMAGE.MAC")),
    Row("Mach_WrongVariantFile", {}, "5", "\r Q",
        Shown(12, 24, " VERSION DE FICHIER NON CONFORME ", 14, 0), kBackToTitle, "S?S?")
        .Arms(Image131),
    Row("Mach_ReadOnlyFullDisk", {}, "5", "\r Q", kMachOk).Arms(ReadOnlyAndFull),

    // V, V1, V2, VM: blank checks. A wrong echo asks for a reset and ends.
    Row("V_WrongEcho", WrongEcho("V"), "8", " Q", kResetMessage, kProgramEnds, "S?V"),
    Row("V_Silence", SilentAfter("V"), "8", "  Q", kInterruption, kBackToTitle, "S?VMS?"),
    Row("V_StrayByte", StrayAfter("V"), "8", " Q", kResetMessage, kProgramEnds, "S?VM"),
    Row("V1_WrongEcho", WrongEcho("V1"), "6", " Q", kResetMessage, kProgramEnds, "S?V1"),
    Row("V1_Silence", SilentAfter("V1"), "6", "  Q", kInterruption, kBackToTitle, "S?V1S?"),
    // The stray byte is an unknown type and the type character an unknown
    // result: back to the menu at once, without a key.
    Row("V1_StrayByte", StrayAfter("V1"), "6", "Q", kNothing, kBackToTitle, "S?V1S?"),
    Row("V2_WrongEcho", WrongEcho("V2"), "7", " Q", kResetMessage, kProgramEnds, "S?V2"),
    Row("V2_Silence", SilentAfter("V2"), "V", "  Q", kInterruption, kBackToTitle, "S?V2S?"),
    Row("V2_StrayByte", StrayAfter("V2"), "7", "Q", kNothing, kBackToTitle, "S?V2S?"),
    Row("VM_WrongEcho", WrongEcho("VM"), "8", " Q", kResetMessage, kProgramEnds, "S?VM"),
    Row("VM_Silence", SilentAfter("VM"), "8", "  Q", kInterruption, kBackToTitle, "S?VMS?"),
    Row("VM_StrayByte", StrayAfter("VM"), "8", "Q", kNothing, kBackToTitle, "S?VMS?"),
    // An unknown type leaves the type line empty; the verdict still shows.
    Row("V2_UnknownType", Injects(&Faults::typeCharacter, kWrong), "7", " Q",
        Success(" ** EPROM VIERGE ** ", 30, 10, 0), kBackToTitle, "S?V2S?"),
    Row("V_LineError", {}, "8", " Q", Generic(" ERREUR TYPE:  57 "), kBackToTitle, "S?VS?")
        .Arms(ReadFails(ErrorNumber::kDeviceIoError)),
    Row("V1_SwitchPosition", Injects(&Faults::typeCharacter, '0'), "6", " Q",
        Fault("** MAUVAISE POSITION INTERRUPTEUR EPROM **", 19), kBackToTitle, "S?V1S?"),

    // L, L1, L2, LM of a reading: only the presence of an answer counts.
    Row("L_WrongEcho_Read", WrongEcho("L"), "1", "dump\r Q", Shown(14, 33, "CHEKSUM:&HF000", 14, 0))
        .Writes("DUMP.BIN", Epr1Contents),
    Row("L_Silence_Read", SilentAfter("L"), "1", "dump\r  Q", kCableHint, kBackToTitle, "S?L1S?"),
    // The blocks end one byte early: the checksum shown is the EPROM's last
    // byte (252, "ⁿ") and three of the board's four digits, which the sum of
    // the data cannot match: the error beep, the question, and O keeps the
    // file as it came.
    Row("L_StrayByte_Read", StrayAfter("L"), "1", "dump\rO Q",
        Shown(14, 33, "CHEKSUM:&HⁿF00", 14, 0, Tune::kError))
        .Writes("DUMP.BIN", ShiftedEpr1Contents),
    // A bit flipped on the line: pattern byte 2000 is (7 x 2000 + 3) mod 256
    // = 179, so the data sums to one less than the board's F000. N keeps no
    // file.
    Row("Read_NoisyLine", Injects(&Faults::noisyReadingByte, std::size_t{2000}), "1", "dump\rNQ",
        Shown(21, 12, " CHEKSUM CARTE:&HF000  CHEKSUM DES DONNEES RECUES:&HEFFF ", 14, 4,
              Tune::kError, Where::kAtKey)),
    // The stray byte answers "M", whose echo is then the first value: 77.
    Row("L_StrayByte_ReadMach", StrayAfter("L"), "3", "dump\r Q", kMachValueBad),
    Row("L1_WrongEcho", WrongEcho("L1"), "1", "dump\r Q", Shown(14, 33, "CHEKSUM:&HF000", 14, 0))
        .Writes("DUMP.BIN", Epr1Contents),
    Row("L1_Silence", SilentAfter("L1"), "1", "dump\r  Q", kCableHint, kBackToTitle, "S?L1S?"),
    Row("L1_StrayByte", StrayAfter("L1"), "1", "dump\r Q", kTypeUnknown, kBackToTitle, "S?L1S?"),
    Row("L2_WrongEcho", WrongEcho("L2"), "2", "dump\r Q", Shown(14, 33, "CHEKSUM:&HE000", 14, 0))
        .Writes("DUMP.BIN", Epr2Contents),
    Row("L2_Silence", SilentAfter("L2"), "L", "dump\r  Q", kCableHint, kBackToTitle, "S?L2S?"),
    Row("L2_StrayByte", StrayAfter("L2"), "2", "dump\r Q", kTypeUnknown, kBackToTitle, "S?L2S?"),
    // 4392 values 15 sum to 65880 = 0x10158.
    Row("LM_WrongEcho_Read", WrongEcho("LM"), "3", "dump\r Q",
        Shown(18, 33, "CHEKSUM:&H0158", 14, 0))
        .Writes("DUMP.MAC", BlankMachFile),
    Row("LM_Silence_Read", SilentAfter("LM"), "3", "dump\r  Q", kCableHint, kBackToTitle, "S?LMS?"),
    Row("LM_StrayByte_Read", StrayAfter("LM"), "3", "dump\r Q", kMachValueBad, kBackToTitle,
        "S?LMS?"),
    Row("Read_SwitchPosition", Injects(&Faults::typeCharacter, '0'), "1", "dump\r Q",
        Fault(" ** ERREUR POSITION INTERRUPTEUR ** ", 22), kBackToTitle, "S?L1S?"),
    Row("Read_UnknownType", Injects(&Faults::typeCharacter, kWrong), "1", "dump\r Q", kTypeUnknown,
        kBackToTitle, "S?L1S?"),
    Row("Read_MachValueAbove15", Injects(&Faults::machOutOfRangeValue, 16), "3", "dump\r Q",
        kMachValueBad, kBackToTitle, "S?LMS?"),
    Row("Read_Overflow", {}, "1", "dump\r Q", Generic(" ERREUR TYPE:  69 "), kBackToTitle, "S?LS?")
        .Arms(ReadFails(ErrorNumber::kCommBufferOverflow)),
    // The disk fills up at the fourth block of 256 bytes, or at the MACH body.
    Row("ReadEpr1_DiskFull", {}, "1", "dump\r Q", Generic(" ERREUR TYPE:  61 "))
        .Arms(DiskFullAfter(1000)),
    Row("ReadEpr2_DiskFull", {}, "2", "dump\r Q", Generic(" ERREUR TYPE:  61 "))
        .Arms(DiskFullAfter(1000)),
    Row("ReadMach_DiskFull", {}, "3", "dump\r Q", Generic(" ERREUR TYPE:  61 "))
        .Arms(DiskFullAfter(100)),
    // Every reading's file is created before anything is sent.
    Row("ReadEpr1_ReadOnly", {}, "1", "dump\r Q", Generic(" ERREUR TYPE:  70 "), kBackToTitle,
        "S?S?")
        .Arms(ReadOnly),
    Row("ReadEpr2_ReadOnly", {}, "2", "dump\r Q", Generic(" ERREUR TYPE:  70 "), kBackToTitle,
        "S?S?")
        .Arms(ReadOnly),
    Row("ReadMach_ReadOnly", {}, "3", "dump\r Q", Generic(" ERREUR TYPE:  70 "), kBackToTitle,
        "S?S?")
        .Arms(ReadOnly),

    // E: erase; the acknowledgement's value is not examined.
    Row("E_WrongEcho", WrongEcho("E"), "E", " Q", kErased, kBackToTitle, "S?ES?"),
    Row("E_Silence", SilentAfter("E"), "E", "  Q", kCableHint, kBackToTitle, "S?ES?"),
    // Each answer is taken one place late: the stray byte fails the first
    // attempt, the second E's acknowledgement the second, and the second
    // erase result ends the third.
    Row("E_StrayByte", StrayAfter("E"), "E", " Q", kErased, kBackToTitle, "S?EEES?"),
    Row("E_ErasedAtLastAttempt", Injects(&Faults::eraseCommandFailures, 3), "E", " Q", kErased,
        kBackToTitle, "S?EEEES?"),
    Row("E_NeverErased", Injects(&Faults::eraseCommandFailures, 4), "E", " Q",
        Fault(" ** MACH NON EFFACABLE ** ", 27), kBackToTitle, "S?EEEES?"),
    Row("E_Timeout", {}, "E", " Q", Generic(" ERREUR TYPE:  24 "), kBackToTitle, "S?S?")
        .Arms(WriteFails(ErrorNumber::kDeviceTimeout)),

    // The identification after an operation runs with the handler in force.
    Row("S_LineErrorAfterOperation", {}, "C", "\x1B Q", Generic(" ERREUR TYPE:  57 "), kBackToTitle,
        "S?SS?")
        .Arms(ReadFails(ErrorNumber::kDeviceIoError)),

    // C: the JEDEC conversion reads FUSES.JED and writes FUSES.MAC.
    // FUSES.JED is no whole JEDEC file: the operator goes on past the warning.
    Row("Convert_DiskFull", {}, "C", "\rO Q", Generic(" ERREUR TYPE:  61 "), kBackToTitle, "S?S?")
        .Arms(DiskFullAfter(1000)),
    Row("Convert_ReadOnly", {}, "C", "\r Q", Generic(" ERREUR TYPE:  70 "), kBackToTitle, "S?S?")
        .Arms(ReadOnly),
    Row("Convert_FileVanished", {}, "C", "\r Q", kNotFound, kMenuRedrawn, "S?")
        .Arms(Vanishes("FUSES.JED")),
    Row("Convert_UnreadableInput", {}, "C", "\r Q", Generic(" ERREUR TYPE:  70 "), kBackToTitle,
        "S?S?")
        .Arms(Unreadable("FUSES.JED")),

    // The board's device goes away in the middle of an operation (unplugged):
    // the wait ends with the line error, and the title opens the port again,
    // where the board is back, its faults gone.
    Row("ReadEpr1_LineLost", {}, "1", "dump\r Q", Generic(" ERREUR TYPE:  57 "), kBackToTitle,
        "S?L1S?")
        .Arms(LosesLineAfter(1000)),
    Row("ReadMach_LineLost", {}, "3", "dump\r Q", Generic(" ERREUR TYPE:  57 "), kBackToTitle,
        "S?LMS?")
        .Arms(LosesLineAfter(100)),
    Row("Epr2_LineLost", {}, "4", " \r Q", Generic(" ERREUR TYPE:  57 ")).Arms(LosesLineAfter(10)),
    Row("ProgramMach_LineLost", {}, "5", "\r Q", Generic(" ERREUR TYPE:  57 "))
        .Arms(LosesLineAfter(30)),
    Row("Blank_LineLost", {}, "6", " Q", Generic(" ERREUR TYPE:  57 "), kBackToTitle, "S?V1S?")
        .Arms(LosesLineAfter(2)),
    Row("Erase_LineLost", {}, "E", " Q", Generic(" ERREUR TYPE:  57 "), kBackToTitle, "S?ES?")
        .Arms(LosesLineAfter(1)),
    // A device that never stops sending, from the key that starts the
    // operation: the flushes and the link check take a bounded share and go
    // on; a loop that reads to its end reads for ever, yielding to signals.
    Row("Title_Flood", {}, "C", "\x1BQ", kNothing).Arms(Floods(kStray)),
    // The flood spoils the echo: the message of a wrong one.
    Row("Blank_Flood", {}, "6", " Q", kResetMessage, kProgramEnds).Arms(Floods(kStray)),
    Row("Epr2_Flood_Echo", {}, "4", " \rQ", kSilentEnd, kProgramEnds, "S?P2").Arms(Floods(kStray)),
    // Behind the first block's checksum (5 bytes before the blocks, then 4)
    // while the board programs it: the result loop reads on and on.
    Row("Epr2_Flood_Results", SlowBlocks, "4", " \r Q", kNothing, kWaitsForEver)
        .Arms(Floods(kStray, 9)),
    Row("ProgramMach_Flood", {}, "5", "\r Q", kCableHint).Arms(Floods(kStray)),
    // Lost while nothing was awaited: the title finds it and opens it again.
    Row("Title_LineLost", {}, "C", "\x1BQ", kNothing, kBackToTitle, "S?S?").Arms(LosesLineAfter(0)),
};

// Which key reads found the menu waiting: the row's menu keys, none of the
// operation's keys, and the last one when the menu comes back for it.
void ExpectKeysReadWhere(const Rig& rig, const Case& c, std::size_t readCount, bool menuAtLast) {
  ASSERT_EQ(rig.reads.size(), readCount) << "keys read";
  for (std::size_t i = 0; i < readCount; ++i) {
    const bool menuKey = i < c.menuKeys.size() || (menuAtLast && i + 1 == readCount);
    EXPECT_EQ(rig.reads[i].atMenu, menuKey) << "key " << i << " of " << c.menuKeys << c.keys;
  }
}

// Failure reports name the row.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FaultTable : public testing::TestWithParam<Case> {};

TEST_P(FaultTable, OperatorSeesTheOutcomeAndNoFileIsLost) {
  const Case& c = GetParam();
  Board config;
  config.epr1 = sim::PatternEprom(sim::EpromType::k27C64);
  config.epr2 = sim::BlankEprom(sim::EpromType::k27C64);
  if (c.board) c.board(config);
  Board afterReset = config;
  afterReset.faults = {};

  Rig rig(config);
  test::PutOldFiles(rig.s.files(), config.model);
  auto before = rig.s.files().Files();
  const std::string keys = std::string(c.menuKeys) + std::string(c.keys);
  rig.s.keys().Type(keys);
  if (c.menuKeys.empty() && c.arm) c.arm(rig);
  bool reset = false;
  rig.onKey = [&](const TextScreen& screen) {
    if (!c.menuKeys.empty() && rig.reads.size() == c.menuKeys.size()) {
      if (c.arm) c.arm(rig);
      before = rig.s.files().Files();
    }
    if (c.resetBoard && !reset && test::Shows(screen, c.message) && test::Prompting(screen)) {
      rig.s.board() = sim::Board(afterReset);
      reset = true;
    }
  };

  std::optional<int> status;
  bool waitsForEver = false;
  try {
    status = rig.Run(MakeOperations());
  } catch (const test::WaitNeverEnds& stuck) {
    waitsForEver = true;
    if (c.outcome != kWaitsForEver) ADD_FAILURE() << stuck.what();
  }

  const Message& m = c.message;
  if (!m.text.empty()) {
    EXPECT_TRUE(test::ShownWhereExpected(rig, m))
        << "row " << m.row << ", column " << m.col << ": \"" << m.text << "\"\nscreen at the end:\n"
        << rig.s.screen().Dump();
  }
  EXPECT_TRUE(test::Heard(rig, m.tune));
  EXPECT_EQ(reset, c.resetBoard) << "board reset at the message";
  if (!c.sent.empty()) {
    EXPECT_EQ(rig.s.line().Sent(), c.sent);
  }

  const std::size_t all = keys.size();
  switch (c.outcome) {
    case kBackToTitle:
    case kMenuRedrawn: {
      EXPECT_EQ(status, 0);
      ExpectKeysReadWhere(rig, c, all, true);
      if (rig.reads.size() != all || all < 2) break;
      const std::size_t from = rig.reads[all - 2].sent;
      const std::string between = rig.s.line().Sent().substr(from, rig.reads[all - 1].sent - from);
      if (c.outcome == kBackToTitle) {
        EXPECT_TRUE(between.ends_with("S?")) << "sent before the menu came back: " << between;
      } else {
        EXPECT_EQ(between, "") << "the menu came back through the board";
      }
      break;
    }
    case kProgramEnds:
      EXPECT_EQ(status, 0);
      // F is read at a prompt; a Q stays unread, the menu never coming back.
      ExpectKeysReadWhere(rig, c, keys.back() == 'F' ? all : all - 1, false);
      break;
    case kWaitsForEver:
      EXPECT_TRUE(waitsForEver);
      // The key meant to end the wait, and the Q behind it, stay unread.
      ExpectKeysReadWhere(rig, c, all - 2, false);
      break;
  }

  const auto& after = rig.s.files().Files();
  EXPECT_EQ(after.size(), before.size()) << "files on disk";
  for (const auto& [name, file] : before) {
    const auto found = after.find(name);
    ASSERT_NE(found, after.end()) << name << " is gone";
    const std::string expected = name == c.written ? c.writtenData() : file.data;
    EXPECT_TRUE(found->second.data == expected) << name << ": " << found->second.data.size()
                                                << " bytes, " << expected.size() << " expected";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace zev
