/*
 * Builds the pieces in the header's member order, as later ones are handed earlier ones; the
 * Platform comes last.
 */
#include "platform/posix_platform.h"

namespace zev {

PosixPlatform::PosixPlatform()
    : terminal_(clock_),
      loop_(clock_, terminal_, screen_),
      sink_(OpenSoundDevice()),
      tones_(clock_, loop_, *sink_),
      files_("."),
      opener_(clock_, loop_, &loop_, PortLabels::kConsole),
      io_{screen_, terminal_, tones_, clock_, loop_, files_, opener_} {}

}  // namespace zev
