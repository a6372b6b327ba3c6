/*
 * Identifies the board through the engine, while IdentifyScreens draws the wait and the answer. An
 * interrupted wait or wrong switches end in a message, a key prompt and false, on which RunFrom
 * starts again from the title. Other failures leave as exceptions.
 */
#include "console/identify.h"

#include <string>

#include "console/console.h"
#include "console/front_end.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "engine/identify.h"

namespace zev {

namespace {

class IdentifyScreens : public ConsoleFrontEnd {
 public:
  using ConsoleFrontEnd::ConsoleFrontEnd;

 protected:
  void Draw(const engine::Event& event) override {
    if (event.kind == engine::EventKind::kIdentityAwaited) {
      BlinkMessage(p_, text::kAwaitingReply);
    } else if (event.kind == engine::EventKind::kIdentified) {
      std::string shown(event.bytes);
      // Only the variant flag remembers the difference, for the rest of the run.
      if (event.model == BoardModel::k131) {
        shown = text::kIdentityShownFor131;
        // DrawMenu shows the protection line, and ToggleProtection accepts its key, only with this
        // value.
        p_.boardModel = BoardModel::k131;
      }
      TextScreen& s = p_.screen();
      s.SetColours(colours::kIdentity);
      // This overwrites part of the maker's line, so ShowTitle has to print that line before it
      // identifies the board.
      s.Locate(layout::kMakerRow, layout::kIdentityColumn);
      s.PrintBytes(shown);
    }
  }
};

}  // namespace

void ShowCableHint(Program& p) {
  TextScreen& s = p.screen();
  BlinkMessage(p, "");
  BlinkMessage(p, text::kInterruption);
  s.Locate(layout::kHintRow, layout::kHintColumn);
  s.PrintLine(text::kCableHint);
  // F ends the program here by an exception, and the erasing below is then skipped.
  PressAnyKey(p);
  BlinkMessage(p, "");
  s.Locate(layout::kHintRow, layout::kHintColumn);
  // Two cells wider than the hint, as it has always been erased.
  s.PrintLine(std::string(TextLength(text::kCableHint) + 2, ' '));
}

bool IdentifyBoard(Program& p) {
  IdentifyScreens screens(p);
  const auto result = engine::Identify(p.board, screens);
  if (result.Ok()) return true;
  switch (result.Error().kind) {
    case engine::FailureKind::kInterrupted:
      ShowCableHint(p);
      return false;
    case engine::FailureKind::kWrongSwitch:
      BlinkMessage(p, text::kSwitchesWrong);
      ErrorBeep(p);
      PressAnyKey(p);
      return false;
    default:
      // This call does not return, so the branch needs no value.
      ToErrorHandler(result.Error());
  }
}

}  // namespace zev
