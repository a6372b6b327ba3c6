#include "platform/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <vector>

namespace zev {

namespace {

constexpr unsigned kSampleRate = 44100;
constexpr unsigned kLatencyMicros = 250000;
constexpr std::int16_t kAmplitude = 6000;

// ALSA reports a missing sound card on stderr, over the curses screen.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink : public AudioSink {
 public:
  explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;
  ~AlsaSink() override { snd_pcm_close(pcm_); }

  void Start(int hertz, Micros duration) override {
    const auto frames = static_cast<std::size_t>(duration * kSampleRate / kMicrosPerSecond);
    const double halfPeriod = kSampleRate / (2.0 * hertz);
    std::vector<std::int16_t> wave(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      wave[i] = static_cast<std::size_t>(static_cast<double>(i) / halfPeriod) % 2 == 0
                    ? kAmplitude
                    : -kAmplitude;
    }
    // The device ran dry during the pause before this tone; start it again.
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) snd_pcm_prepare(pcm_);
    std::size_t done = 0;
    while (done < frames) {
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, wave.data() + done, frames - done);
      if (written == -EPIPE || written == -ESTRPIPE) {
        if (snd_pcm_prepare(pcm_) < 0) return;
        continue;
      }
      // A full device buffer (-EAGAIN) drops the rest: the program never waits for sound.
      if (written <= 0) return;
      done += static_cast<std::size_t>(written);
    }
  }

 private:
  snd_pcm_t* pcm_;
};

}  // namespace

std::unique_ptr<AudioSink> OpenAlsaSink() {
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                         kLatencyMicros) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSink>(pcm);
}

}  // namespace zev
