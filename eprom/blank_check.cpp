/*
 * Runs the engine's blank check on one device and turns its progress and outcome into console
 * screens. While CheckBlank runs, BlankCheckScreens draws from the events it is sent; once it
 * returns, BlankCheck chooses the closing message from the result. A wrong echo leaves through
 * ProgramExit instead of returning to the caller.
 */
#include "eprom/blank_check.h"

#include <string>

#include "console/console.h"
#include "console/front_end.h"
#include "console/messages.h"
#include "console/palette.h"
#include "engine/blank_check.h"
#include "platform/cp437.h"
#include "platform/error_number.h"

namespace zev {

namespace {

using engine::Device;
using engine::EventKind;
using engine::FailureKind;

constexpr int kTypeRow = 4;
constexpr int kTypeColumn = 4;
constexpr int kAddressRow = 14;

// There is no default label, so a compiler can warn when Device gains a value; until it is handled
// here, such a value would get the MACH title.
std::string_view TitleOf(Device target) {
  switch (target) {
    case Device::kEpr1:
      return text::kBlankTitleEpr1;
    case Device::kEpr2:
      return text::kBlankTitleEpr2;
    case Device::kMach:
      break;
  }
  return text::kBlankTitleMach;
}

class BlankCheckScreens : public ConsoleFrontEnd {
 public:
  using ConsoleFrontEnd::ConsoleFrontEnd;

 protected:
  void Draw(const engine::Event& event) override {
    TextScreen& s = p_.screen();
    if (event.kind == EventKind::kEpromType) {
      // An unknown type leaves the line empty; the verdict still follows.
      s.SetColours(colours::kSuccess);
      s.Locate(kTypeRow, kTypeColumn);
      // The type pointer may be null here and must be tested before its name is used.
      s.PrintLine(event.type == nullptr
                      ? std::string()
                      : std::string(text::kEpromTypeLead) + std::string(event.type->name));
    } else if (event.kind == EventKind::kNotBlankReported) {
      BlinkMessage(p_, text::kEpromNotBlank);
    }
  }
};

void ShowInterruption(Program& p) {
  BlinkMessage(p, "");
  BlinkMessage(p, text::kInterruption);
  PressAnyKey(p);
}

}  // namespace

void BlankCheck(Program& p, Device target) {
  ShowTitleLine(p, TitleOf(target));
  BlankCheckScreens screens(p);
  const auto result = engine::CheckBlank(p.board, target, screens);
  const bool mach = target == Device::kMach;
  if (result.Ok()) {
    ReportSuccess(p, mach ? text::kMachBlank : text::kEpromBlank);
    return;
  }
  const engine::Failure& failure = result.Error();
  switch (failure.kind) {
    case FailureKind::kInterrupted:
      ShowInterruption(p);
      return;
    case FailureKind::kWrongEcho:
      // The board is out of step with the host; only a reset brings them together.
      BlinkMessage(p, text::kResetAndRestart);
      PressAnyKey(p);
      throw ProgramExit(0);
    case FailureKind::kWrongSwitch:
      ReportFault(p, text::kWrongSwitchEprom);
      return;
    case FailureKind::kNotBlank:
      if (mach) {
        ReportFault(p, text::kMachNotBlank);
        return;
      }
      // The words saying the EPROM is not blank are drawn by the event in Draw, so only the
      // address is added here. It is the board's own text, hence the conversion from code page
      // 437.
      ShowCentred(p, kAddressRow, std::string(text::kAddressLead) + Cp437ToUtf8(failure.address));
      ErrorBeep(p);
      PressAnyKey(p);
      return;
    case FailureKind::kDialogueProblem:
      // A verdict the board should not give: back to the menu without a word.
      return;
    default:
      // Kinds without a case of their own, such as a line error or a missed deadline, end up here.
      ToErrorHandler(failure);
  }
}

}  // namespace zev
