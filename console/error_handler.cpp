/*
 * Shows a runtime error with its number and decides where the console resumes. The view band is
 * reset, the work area cleared and the beep sounded before the errors are told apart. Cases that
 * break out of the switch share the key prompt and go back to the title; the other two return an
 * entry point of their own.
 */
#include "console/console.h"
#include "console/layout.h"
#include "console/main_loop.h"
#include "console/messages.h"
#include "console/palette.h"
#include "formats/text.h"

namespace zev {

namespace {

// The handler's own screen: cleared in light grey on blue.
void ClearErrorScreen(Program& p) {
  p.screen().SetColours(colours::kErrorScreen);
  p.screen().Clear();
}

}  // namespace

EntryPoint ErrorHandler(Program& p, ErrorNumber number) {
  TextScreen& s = p.screen();
  const std::string numberText = NumberText(static_cast<long>(number));
  s.ResetViewBand();
  ClearWorkArea(p);
  ErrorBeep(p);
  switch (number) {
    case ErrorNumber::kOutOfStringSpace:
      ClearErrorScreen(p);
      BlinkMessage(p, std::string(text::kOutOfStringSpace) + numberText);
      break;
    case ErrorNumber::kBadFileName:
      ClearErrorScreen(p);
      BlinkMessage(p, std::string(text::kBadFileName) + numberText);
      break;
    case ErrorNumber::kBadFileNameOrNumber:
      ClearErrorScreen(p);
      ShowCentred(p, layout::kMessageRow, std::string(text::kErrorType) + numberText);
      break;
    case ErrorNumber::kFileAlreadyOpen:
      // No message and no key press: RunFrom clears the screen and checks the link before it draws
      // the menu.
      return EntryPoint::kRefreshConsole;
    case ErrorNumber::kFileNotFound:
      s.Locate(layout::kMessageRow, layout::kNotFoundColumn);
      s.PrintLine(text::kFileNotFound);
      NotFoundBeep(p);
      PressAnyKey(p);
      // RunFrom then goes straight to the menu, without identifying the board again.
      return EntryPoint::kRedrawMenu;
    default:
      s.Clear();
      ShowCentred(p, layout::kMessageRow, std::string(text::kErrorType) + numberText);
      break;
  }
  PressAnyKey(p);
  return EntryPoint::kReturnToMenu;
}

}  // namespace zev
