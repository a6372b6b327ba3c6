#include "console/console.h"
#include "console/main_loop.h"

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
      s.SetColours(7, 1);
      s.Clear();
      BlinkMessage(p, " ESPACE POUR CHAINES SATUREE   ERR:" + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
    case ErrorNumber::kBadFileName:
      s.SetColours(7, 1);
      s.Clear();
      BlinkMessage(p, " NOM DE FICHIER INCORRECT  ERR:" + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
    case ErrorNumber::kBadFileNameOrNumber:
      s.SetColours(7, 1);
      s.Clear();
      ShowCentred(p, 12, " ERREUR TYPE: " + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
    case ErrorNumber::kFileAlreadyOpen:
      return EntryPoint::kRefreshConsole;
    case ErrorNumber::kFileNotFound:
      s.Locate(12, 28);
      s.PrintLine(" FICHIER INTROUVABLE ...");
      NotFoundBeep(p);
      PressAnyKey(p);
      return EntryPoint::kRedrawMenu;
    default:
      s.Clear();
      ShowCentred(p, 12, " ERREUR TYPE: " + numberText);
      PressAnyKey(p);
      return EntryPoint::kReturnToMenu;
  }
}

}  // namespace zev
