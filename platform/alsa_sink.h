// Tones on the default ALSA sound device, as a square wave like the PC speaker's.
#pragma once

#include <memory>

#include "platform/tones.h"

namespace zev {

// The default sound device, or nullptr when none opens (the caller then plays
// the same timing in silence).
std::unique_ptr<AudioSink> OpenAlsaSink();

}  // namespace zev
