#include "platform/posix_platform.h"

#ifdef ZEV_HAVE_ALSA
#include "platform/alsa_sink.h"
#endif

namespace zev {

namespace {

std::unique_ptr<AudioSink> OpenAudio() {
#ifdef ZEV_HAVE_ALSA
  if (auto sink = OpenAlsaSink()) return sink;
#endif
  return std::make_unique<SilentSink>();
}

}  // namespace

PosixPlatform::PosixPlatform()
    : terminal_(clock_),
      loop_(clock_, terminal_, screen_),
      sink_(OpenAudio()),
      tones_(clock_, loop_, *sink_),
      files_("."),
      opener_(clock_, loop_, &loop_, PortLabels::kConsole),
      io_{screen_, terminal_, tones_, clock_, loop_, files_, opener_} {}

}  // namespace zev
