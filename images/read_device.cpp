#include "images/read_device.h"

#include <string>
#include <string_view>

#include "console/board_waits.h"
#include "console/console.h"
#include "console/identify.h"
#include "device/eprom_types.h"
#include "device/mach_geometry.h"
#include "images/mac_layout.h"
#include "images/name_entry.h"
#include "link/protocol.h"
#include "platform/cp437.h"
#include "platform/error_number.h"

namespace zev {

namespace {

enum class Device { kEpr1, kEpr2, kMach };

constexpr int kProgressColumn = 41;

Device DeviceOf(int kind) {
  if (kind == 2) return Device::kEpr2;
  if (kind == 3) return Device::kMach;
  return Device::kEpr1;
}

// A key while data is awaited means the operator wants out of the program.
[[noreturn]] void EndProgram(Program& p) {
  p.screen().Clear();
  throw ProgramExit(0);
}

void AwaitBytesOrEnd(Program& p, std::size_t n) {
  if (!WaitForBytes(p, n)) EndProgram(p);
}

void Blank(Program& p, int row, int lastColumn) {
  p.screen().Locate(row, 1);
  p.screen().Print(std::string(static_cast<std::size_t>(lastColumn), ' '));
}

// Sends a command; false (after the cable hint) when a key ended the wait.
bool Command(Program& p, char command) {
  std::string reply(1, command);
  SendAndAwaitReply(p, reply);
  if (!reply.empty()) return true;
  ShowCableHint(p);
  return false;
}

// The title, the name entry and the saving banner; the empty text when the
// operator gave no name.
std::string AskName(Program& p, Device device) {
  TextScreen& s = p.screen();
  ShowTitleLine(p, device == Device::kEpr1   ? " LECTURE EPROM 1 (MASTER) "
                   : device == Device::kEpr2 ? " LECTURE EPROM 2 (COPY) "
                                             : " LECTURE MACH130 ");
  s.SetColours(11, 1);
  ShowCentred(p, 10,
              device == Device::kMach ? " TITRE du FICHIER (.MAC) à sauvegarder:"
                                      : " TITRE du FICHIER (.BIN) à sauvegarder:");
  s.SetColours(14, 0);
  ShowCentred(p, kNameRow, std::string(kNameDots, '.'));
  s.SetColours(7, 0);
  ShowCentred(p, 14, " (8 lettres maxi) ");

  const std::string typed = EnterFileName(p);
  if (typed.empty()) return {};
  std::string name = ImageFileName(typed, device == Device::kMach ? ".MAC" : ".BIN");
  s.SetColours(11, 0);
  for (int row : {10, 12, 14}) Blank(p, row, 75);
  s.SetColours(13, 1);
  ShowCentred(p, 10, " SAUVEGARDE DU FICHIER " + name + " ");
  return name;
}

void ReadEprom(Program& p, Device device, OutputFile& file) {
  TextScreen& s = p.screen();
  if (!Command(p, protocol::kRead)) return;
  if (!Command(p, device == Device::kEpr2 ? protocol::kDeviceEpr2 : protocol::kDeviceEpr1)) return;
  const std::string type = AwaitReply(p);
  if (type.empty()) {
    ShowCableHint(p);
    return;
  }
  if (type[0] == protocol::kWrongSwitch) {
    BlinkMessage(p, " ** ERREUR POSITION INTERRUPTEUR ** ");
    ErrorBeep(p);
    s.SetColours(7, 0);
    PressAnyKey(p);
    return;
  }
  const EpromType* known = FindEpromType(type[0]);
  if (known == nullptr) {
    ReportFault(p, " ** TYPE D'EPROM INCONNU ** ");
    return;
  }

  p.epromTypeName = known->name;
  s.SetColours(10, 0);
  s.Locate(5, 3);
  s.Print("TYPE D'EPROM: " + p.epromTypeName);
  s.SetColours(7, 0);
  ShowCentred(p, 14, "TRANSFERT      /" + NumberText(known->ReadBlocks()));
  for (int block = 1; block <= known->ReadBlocks(); ++block) {
    s.Locate(14, kProgressColumn);
    s.Print(RightAligned(block, 3));
    AwaitBytesOrEnd(p, kEpromReadBlockSize);
    file.Write(ReadExact(p, kEpromReadBlockSize));
  }
  ShowCentred(p, 14, "");
  s.SetColours(14, 0);
  AwaitBytesOrEnd(p, protocol::kChecksumLength);
  ShowCentred(p, 14, "CHEKSUM:&H" + Cp437ToUtf8(ReadExact(p, protocol::kChecksumLength)));
  file.Commit();
  PressAnyKey(p);
  s.Clear();
}

void ReadMach(Program& p, const std::string& name, OutputFile& file) {
  TextScreen& s = p.screen();
  if (!Command(p, protocol::kRead) || !Command(p, protocol::kDeviceMach)) return;
  ShowCentred(p, 14, "TRANSFERT        /4392 ");
  const bool board131 = p.IsBoard131();
  for (std::size_t q = 0; q < kMachCells; ++q) {
    const std::string value = AwaitReply(p);
    if (value.empty()) {
      ShowCableHint(p);
      return;
    }
    const int n = static_cast<unsigned char>(value[0]);
    // A device cell has four bits; anything more is a line or board fault.
    if (n > 15) {
      ReportFault(p, " ** VALEUR MACH INCORRECTE ** ");
      return;
    }
    p.machImageTable[q] = MachReadCell(n, board131);
    s.Locate(14, kProgressColumn);
    s.Print(RightAligned(static_cast<long>(q), 4));
  }
  ShowCentred(p, 16, "");
  s.SetColours(14, 0);
  AwaitBytesOrEnd(p, protocol::kChecksumLength);
  ShowCentred(p, 18, "CHEKSUM:&H" + Cp437ToUtf8(ReadExact(p, protocol::kChecksumLength)));

  ShowCentred(p, 10, "");
  ShowCentred(p, 14, "");
  s.SetColours(15, 0);
  ShowCentred(p, 11, " Création d'un fichier pour programmer le MACH en mode autonome");
  s.Locate(13, 8);
  s.Print("     Ce fichier ");
  s.SetColours(13, 0);
  s.Print(name);
  s.SetColours(15, 0);
  s.PrintLine(" est à mettre dans l'eprom EPR1(MASTER)");
  ShowCentred(p, 15, " AVANT DE PROGRAMMER UN MACH 130 en MODE AUTONOME ");

  p.imageBuffer = board131 ? Build131Body(p.machImageTable) : Build130Body(p.machImageTable);
  file.Write(board131 ? MacHeader131(p.machProtection == "OUI") : std::string(kMacHeader130));
  file.Write(p.imageBuffer);
  file.Commit();
  PressAnyKey(p);
}

}  // namespace

void ReadDevice(Program& p, int kind) {
  const Device device = DeviceOf(kind);
  const std::string name = AskName(p, device);
  if (name.empty()) return;
  // Created before anything is sent, so a name or a file the directory
  // refuses stops the operation at once; the data lands under the name only
  // when complete.
  const std::unique_ptr<OutputFile> file = p.io.files.Create(name);
  if (device == Device::kMach) {
    ReadMach(p, name, *file);
  } else {
    ReadEprom(p, device, *file);
  }
}

}  // namespace zev
