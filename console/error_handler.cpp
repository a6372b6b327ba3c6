#include "console/console.h"
#include "console/layout.h"
#include "console/main_loop.h"
#include "console/messages.h"
#include "console/palette.h"

namespace zev {

EntryPoint ErrorHandler(Program& p, ErrorNumber number) {
  TextScreen& s = p.screen();
  // A number in a message: a blank, the digits, and the one blank behind.
  std::string numberText = " ";
  numberText += std::to_string(static_cast<int>(number));
  numberText += ' ';
  s.ResetViewBand();
  ClearWorkArea(p);
  ErrorBeep(p);
  switch (number) {
    case ErrorNumber::kOutOfStringSpace:
      s.SetColours(colours::kErrorScreen);
      s.Clear();
      BlinkMessage(p, std::string(text::kOutOfStringSpace) + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
    case ErrorNumber::kBadFileName:
      s.SetColours(colours::kErrorScreen);
      s.Clear();
      BlinkMessage(p, std::string(text::kBadFileName) + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
    case ErrorNumber::kBadFileNameOrNumber:
      s.SetColours(colours::kErrorScreen);
      s.Clear();
      ShowCentred(p, layout::kMessageRow, std::string(text::kErrorType) + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
    case ErrorNumber::kFileAlreadyOpen:
      return EntryPoint::kRefreshConsole;
    case ErrorNumber::kFileNotFound:
      s.Locate(layout::kMessageRow, layout::kNotFoundColumn);
      s.PrintLine(text::kFileNotFound);
      NotFoundBeep(p);
      PressAnyKey(p);
      return EntryPoint::kRedrawMenu;
    default:
      s.Clear();
      ShowCentred(p, layout::kMessageRow, std::string(text::kErrorType) + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
  }
}

}  // namespace zev
