/*
 * Picks the sound output: ALSA where built in and opened, else a SilentSink.
 */
#include "platform/tones.h"

#ifdef ZEV_HAVE_ALSA
#include "platform/alsa_sink.h"
#endif

namespace zev {

std::unique_ptr<AudioSink> OpenSoundDevice() {
#ifdef ZEV_HAVE_ALSA
  if (auto sink = OpenAlsaSink()) return sink;
#endif
  return std::make_unique<SilentSink>();
}

}  // namespace zev
