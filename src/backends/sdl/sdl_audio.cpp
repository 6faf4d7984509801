// Tone synthesis for the SDL audio device.
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace pelmorvian {
namespace {

constexpr int kRate = 48000;
constexpr double kVolume = 0.18;
constexpr double kFadeSeconds = 0.003;

// snd_lib_error_handler_t, declared here: the build needs no ALSA headers, only SDL links libasound.
extern "C" {
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
void ignoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
                       ...) {}
}

}  // namespace

void silenceAlsaMessages() {
  // RTLD_NOLOAD: a libasound that SDL does not use is not worth loading.
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (alsa == nullptr) return;
  if (void* set = ::dlsym(alsa, "snd_lib_error_set_handler")) {
    reinterpret_cast<SetAlsaErrorHandler>(set)(&ignoreAlsaMessage);
  }
  // SDL keeps it loaded; this only gives back the reference taken here.
  ::dlclose(alsa);
}

struct SdlTonePlayer::Impl {
  SDL_AudioDeviceID device = 0;
  int rate = kRate;
  // Guarded by the device lock: the callback runs on SDL's audio thread.
  int frequency = 0;
  std::uint64_t position = 0;
  std::uint64_t length = 0;
  std::vector<std::int16_t> sound;
  int soundRate = 0;
  std::uint64_t soundPosition = 0;  // in the device's samples

  // The sound at the device's sample i of it, read at the nearest of its own samples.
  double soundAt(std::uint64_t i) const {
    const std::uint64_t k = (i * static_cast<std::uint64_t>(soundRate) + static_cast<std::uint64_t>(rate) / 2) /
                            static_cast<std::uint64_t>(rate);
    return k < sound.size() ? sound[k] / 32767.0 : 0.0;
  }
  bool soundLeft() const {
    return !sound.empty() &&
           soundPosition * static_cast<std::uint64_t>(soundRate) < sound.size() * static_cast<std::uint64_t>(rate);
  }

  static void callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<Impl*>(user);
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int count = bytes / static_cast<int>(sizeof(Sint16));
    const double fade = kFadeSeconds * self->rate;
    for (int i = 0; i < count; ++i) {
      double v = 0;
      if (self->position < self->length) {
        if (self->frequency > 0) {
          // Phase 0 at the start of the tone; the sign flips every half cycle.
          const auto halfCycles = (2 * self->position * static_cast<std::uint64_t>(self->frequency)) /
                                  static_cast<std::uint64_t>(self->rate);
          const double edge =
              std::min(static_cast<double>(self->position), static_cast<double>(self->length - self->position));
          v = (halfCycles % 2 == 0 ? 1.0 : -1.0) * kVolume * std::min(1.0, edge / fade);
        }
        ++self->position;
      }
      if (self->soundLeft()) v += self->soundAt(self->soundPosition++);
      out[i] = static_cast<Sint16>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    }
  }
};

SdlTonePlayer::SdlTonePlayer() : impl_(std::make_unique<Impl>()) {}

SdlTonePlayer::~SdlTonePlayer() { close(); }

void SdlTonePlayer::close() {
  if (impl_->device != 0) SDL_CloseAudioDevice(impl_->device);
  impl_->device = 0;
}

Outcome SdlTonePlayer::open() {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Impl::callback;
  want.userdata = impl_.get();
  SDL_AudioSpec have{};
  impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (impl_->device == 0) return Failure{SDL_GetError()};
  impl_->rate = have.freq;
  SDL_PauseAudioDevice(impl_->device, 0);
  return Outcome::done();
}

void SdlTonePlayer::start(int frequency, double seconds) {
  if (impl_->device == 0) return;
  const auto samples = static_cast<std::uint64_t>(std::llround(std::clamp(seconds, 0.0, 86400.0) * impl_->rate));
  SDL_LockAudioDevice(impl_->device);
  impl_->frequency = std::min(frequency, impl_->rate / 2);
  impl_->position = 0;
  impl_->length = samples;
  SDL_UnlockAudioDevice(impl_->device);
}

bool SdlTonePlayer::busy() const {
  if (impl_->device == 0) return false;
  SDL_LockAudioDevice(impl_->device);
  const bool playing = impl_->position < impl_->length;
  SDL_UnlockAudioDevice(impl_->device);
  return playing;
}

void SdlTonePlayer::stop() { start(0, 0); }

void SdlTonePlayer::playSound(std::vector<std::int16_t> samples, int rate) {
  if (impl_->device == 0 || rate <= 0) return;
  SDL_LockAudioDevice(impl_->device);
  impl_->sound.swap(samples);
  impl_->soundRate = rate;
  impl_->soundPosition = 0;
  SDL_UnlockAudioDevice(impl_->device);
  // The old sound is freed here, outside the audio thread's lock.
}

bool SdlTonePlayer::soundPlaying() const {
  if (impl_->device == 0) return false;
  SDL_LockAudioDevice(impl_->device);
  const bool playing = impl_->soundLeft();
  SDL_UnlockAudioDevice(impl_->device);
  return playing;
}

void SdlTonePlayer::stopSound() { playSound({}, impl_->rate); }

int SdlTonePlayer::sampleRate() const { return impl_->rate; }

}  // namespace pelmorvian
