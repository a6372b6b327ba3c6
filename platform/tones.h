// Tones with the PC speaker's queue rules: a tune's tones play one after the
// other, behind whatever is still sounding, and the call returns as soon as
// its last tone has started. 20000 Hz and above are pauses.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/time.h"
#include "platform/waiter.h"

namespace zev {

struct Tone {
  int hertz;
  int ticks;  // of 1/18.2 s
  bool operator==(const Tone&) const = default;
};

constexpr int kPauseHertz = 20000;

// The console's tunes, which the station's screen plays at a round's end:
// an operation that failed, and one that succeeded.
inline constexpr Tone kErrorTune[] = {{2500, 2}, {20000, 1}, {2500, 2}, {20000, 1},
                                      {2500, 2}, {20000, 1}, {2500, 2}, {20000, 1}};
inline constexpr Tone kSuccessTune[] = {{500, 2}, {20000, 1}, {800, 2}, {20000, 1}, {500, 2}};

// Where sound goes: an audio device, or nowhere.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Starts a tone now; it lasts `duration`. Never called for pauses.
  virtual void Start(int hertz, Micros duration) = 0;
};

class SilentSink : public AudioSink {
 public:
  void Start(int, Micros) override {}
};

// The default sound device, else silence (the same timing, nothing heard).
std::unique_ptr<AudioSink> OpenSoundDevice();

class TonePlayer {
 public:
  TonePlayer(const Clock& clock, Waiter& waiter, AudioSink& sink)
      : clock_(clock), waiter_(waiter), sink_(sink) {}

  void Play(std::initializer_list<Tone> tune) { Play(std::span(tune.begin(), tune.size())); }
  void Play(std::span<const Tone> tune);

  // Every tone ever played, for tests that listen.
  const std::vector<Tone>& History() const { return history_; }

 private:
  const Clock& clock_;
  Waiter& waiter_;
  AudioSink& sink_;
  Micros busyUntil_ = 0;
  std::vector<Tone> history_;
};

}  // namespace zev
