/*
 * Runs the MACH erase through the engine, with a console front end taking its events, then shows
 * the outcome: success with a tune and key prompt, or a screen chosen by the kind of failure.
 */
#include "mach/erase_mach.h"

#include "console/console.h"
#include "console/front_end.h"
#include "console/identify.h"
#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "engine/erase_mach.h"

namespace zev {

void EraseMach(Program& p) {
  ShowTitleLine(p, text::kEraseTitle);
  ConsoleFrontEnd frontEnd(p);
  const engine::Result<engine::Done> result = engine::EraseMach(p.board, frontEnd);
  if (result.Ok()) {
    ReplaceMessage(p, colours::kSuccess, text::kErased);
    SuccessTune(p);
    PressAnyKey(p);
    return;
  }
  // Reached only when Ok() was false, so Error() holds a failure; kinds without a case here go to
  // ToErrorHandler.
  switch (result.Error().kind) {
    case engine::FailureKind::kInterrupted:
      // "ATTENTE REPONSE" stays on the message row until the hint replaces it.
      ShowCableHint(p);
      return;
    case engine::FailureKind::kNotErased:
      ShowCentred(p, layout::kMessageRow, "");
      ReportFault(p, text::kNotErasable);
      return;
    default:
      ToErrorHandler(result.Error());
  }
}

}  // namespace zev
