// The audio trace rendered: a phase-continuous tone whose pitch glides between the degrees.
#include "backends/output/audio_trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelmorvian {
namespace {

constexpr double kLevel = 0.5;            // of full scale, ticks added on top
constexpr double kTimbreSeconds = 0.005;  // from one timbre to the other, about a zero

// The hollow timbre: a square wave's first two harmonics, its peak (at 45 degrees, 2 sqrt 2 / 3)
// brought to 1. It is sin x (2 - 4/3 sin^2 x), so it crosses zero where the sine does, and its
// third harmonic stays below a tick's 2 kHz.
double hollowWave(double phase) {
  return (std::sin(phase) + std::sin(3 * phase) / 3) * (3 / (2 * std::numbers::sqrt2));
}

// Pitch at t seconds into a sweep of `seconds`, 0 where silent.
double pitchAt(const AudioSweep& s, double t, double seconds) {
  const std::size_t n = s.hertz.size();
  if (n < 2) return 0;
  const double p = t / seconds * static_cast<double>(n - 1);
  const auto k = std::min(static_cast<std::size_t>(p), n - 2);
  const double f0 = s.hertz[k];
  const double f1 = s.hertz[k + 1];
  if (!(f0 > 0 && f1 > 0)) return 0;
  return f0 + (f1 - f0) * (p - static_cast<double>(k));
}

void addSweep(const AudioSweep& s, double seconds, std::vector<double>& out) {
  const std::size_t start = out.size();
  const auto length = static_cast<std::size_t>(std::lround(seconds * kAudioTraceRate));
  out.resize(start + length, 0);
  const double fadeSamples = kSoundFadeSeconds * kAudioTraceRate;
  const double timbreStep = 1 / (kTimbreSeconds * kAudioTraceRate);
  double phase = 0;
  double fade = 0;    // 0 silent, 1 sounding; shaped as a raised cosine
  double hollow = 0;  // 0 the sine, 1 the hollow wave
  double last = 0;    // the pitch a fade out keeps
  for (std::size_t i = 0; i < length; ++i) {
    const double f = pitchAt(s, static_cast<double>(i) / kAudioTraceRate, seconds);
    if (f > 0) last = f;
    // The sweep's end is an edge too: the fade is over by its last sample.
    const double left = static_cast<double>(length - 1 - i) / fadeSamples;
    fade = std::min(f > 0 ? std::min(1.0, fade + 1 / fadeSamples) : std::max(0.0, fade - 1 / fadeSamples), left);
    if (last > 0) {
      hollow = last < kAxisHertz ? std::min(1.0, hollow + timbreStep) : std::max(0.0, hollow - timbreStep);
    }
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * fade);
    const double wave = (1 - hollow) * std::sin(phase) + hollow * hollowWave(phase);
    out[start + i] = kLevel * gain * wave;
    if (last > 0) phase = std::fmod(phase + 2 * std::numbers::pi * last / kAudioTraceRate, 2 * std::numbers::pi);
  }
  // A tick: a few cycles of a higher sine under a raised-cosine window.
  const auto tickLength = static_cast<std::size_t>(std::lround(kTickSeconds * kAudioTraceRate));
  for (std::size_t k = 0; k < s.ticks.size(); ++k) {
    if (!s.ticks[k]) continue;
    const auto at =
        start + static_cast<std::size_t>(std::lround(tickSeconds(k, s.hertz.size(), seconds) * kAudioTraceRate));
    for (std::size_t i = 0; i < tickLength && at + i < out.size(); ++i) {
      const double u = static_cast<double>(i) / static_cast<double>(tickLength);
      const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * u);
      out[at + i] +=
          kLevel * window * std::sin(2 * std::numbers::pi * kTickHertz * static_cast<double>(i) / kAudioTraceRate);
    }
  }
}

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<std::int16_t> audioTraceSamples(const std::vector<AudioSweep>& sweeps, double seconds) {
  std::vector<double> mixed;
  for (std::size_t i = 0; i < sweeps.size(); ++i) {
    if (i > 0)
      mixed.resize(mixed.size() + static_cast<std::size_t>(std::lround(kSweepGapSeconds * kAudioTraceRate)), 0);
    addSweep(sweeps[i], seconds, mixed);
  }
  std::vector<std::int16_t> samples(mixed.size());
  std::transform(mixed.begin(), mixed.end(), samples.begin(),
                 [](double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)); });
  return samples;
}

std::string wavFile(const std::vector<std::int16_t>& samples, int rate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  putLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  putLittleEndian(out, 16, 4);  // the format chunk's size
  putLittleEndian(out, 1, 2);   // PCM
  putLittleEndian(out, 1, 2);   // mono
  putLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
  putLittleEndian(out, static_cast<std::uint32_t>(rate) * 2, 4);  // bytes per second
  putLittleEndian(out, 2, 2);                                     // bytes per frame
  putLittleEndian(out, 16, 2);                                    // bits per sample
  out += "data";
  putLittleEndian(out, dataBytes, 4);
  for (const std::int16_t s : samples) putLittleEndian(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace pelmorvian
