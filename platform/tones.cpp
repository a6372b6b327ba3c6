#include "platform/tones.h"

#include <algorithm>

namespace zev {

void TonePlayer::Play(std::span<const Tone> tune) {
  Micros start = std::max(clock_.Now(), busyUntil_);
  for (const Tone& tone : tune) {
    // Each tone waits for the one before it; the call returns once the last
    // one has started, so the program goes on while it sounds.
    while (clock_.Now() < start) waiter_.Wait({}, start);
    history_.push_back(tone);
    const Micros duration = static_cast<Micros>(tone.ticks) * kMicrosPerTick;
    if (tone.hertz < kPauseHertz && tone.hertz > 0) sink_.Start(tone.hertz, duration);
    start += duration;
  }
  busyUntil_ = start;
}

}  // namespace zev
