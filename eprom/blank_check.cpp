#include "eprom/blank_check.h"

#include <array>
#include <string>

#include "console/board_waits.h"
#include "console/console.h"
#include "device/eprom_types.h"
#include "link/protocol.h"
#include "platform/cp437.h"
#include "platform/error_number.h"

namespace zev {

namespace {

struct CheckKind {
  std::string_view title;
  char device;  // the second command
};

constexpr std::array<CheckKind, 3> kKinds = {{
    {" TEST VIRGINITE EPROM1 ", protocol::kDeviceEpr1},
    {" TEST VIRGINITE EPROM2 ", protocol::kDeviceEpr2},
    {" TEST VIRGINITE MACH130 ", protocol::kDeviceMach},
}};

constexpr int kMachKind = 3;
constexpr std::string_view kWrongSwitchMessage = "** MAUVAISE POSITION INTERRUPTEUR EPROM **";

bool IsReply(const std::string& reply, char expected) {
  return reply.size() == 1 && reply.front() == expected;
}

void Interruption(Program& p) {
  BlinkMessage(p, "");
  BlinkMessage(p, "DEMANDE D'INTERRUPTION");
  PressAnyKey(p);
}

// Sends a command and checks its echo; false when a key abandoned the wait.
bool Exchange(Program& p, char command) {
  p.boardReply = std::string(1, command);
  SendAndAwaitReply(p, p.boardReply);
  if (p.boardReply.empty()) {
    Interruption(p);
    return false;
  }
  if (!IsReply(p.boardReply, command)) {
    // The board is out of step with the host; only a reset brings them together.
    BlinkMessage(p, "faire un RESET et relancer le programme");
    PressAnyKey(p);
    throw ProgramExit(0);
  }
  return true;
}

void CheckEprom(Program& p) {
  const std::string typeReply = AwaitReply(p);
  if (typeReply.empty()) {
    Interruption(p);
    return;
  }
  if (IsReply(typeReply, protocol::kWrongSwitch)) {
    ReportFault(p, kWrongSwitchMessage);
    return;
  }
  // An unknown type character leaves the type line empty; the board's
  // verdict is still worth showing.
  std::string typeText;
  if (const EpromType* type = FindEpromType(typeReply.front())) {
    typeText = "EPROM type " + std::string(type->name);
  }
  TextScreen& s = p.screen();
  s.SetColours(10, 0);
  s.Locate(4, 4);
  s.PrintLine(typeText);

  const std::string result = AwaitReply(p);
  if (result.empty()) {
    Interruption(p);
  } else if (IsReply(result, protocol::kYes)) {
    ReportSuccess(p, " ** EPROM VIERGE ** ");
  } else if (IsReply(result, protocol::kNo)) {
    BlinkMessage(p, " ** EPROM DEJA PROGRAMME ** ");
    const std::string address = ReadExact(p, protocol::kAddressLength);
    ShowCentred(p, 14, "ADRESSE:&H" + Cp437ToUtf8(address));
    ErrorBeep(p);
    PressAnyKey(p);
  }
}

void CheckMach(Program& p) {
  const std::string result = AwaitReply(p);
  if (result.empty()) {
    Interruption(p);
  } else if (IsReply(result, protocol::kWrongSwitch)) {
    ReportFault(p, kWrongSwitchMessage);
  } else if (IsReply(result, protocol::kYes)) {
    ReportSuccess(p, " ** MACH VIERGE **");
  } else if (IsReply(result, protocol::kNo)) {
    ReportFault(p, "** MACH DEJA PROGRAMME **");
  }
}

}  // namespace

void BlankCheck(Program& p, int kind) {
  const CheckKind& check = kKinds.at(static_cast<std::size_t>(kind - 1));
  ShowTitleLine(p, check.title);

  if (!Exchange(p, protocol::kBlankCheck)) return;
  if (!Exchange(p, check.device)) return;
  if (kind == kMachKind) {
    CheckMach(p);
  } else {
    CheckEprom(p);
  }
}

}  // namespace zev
