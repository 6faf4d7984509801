// An audio trace: each curve swept from the graph's left edge to its right, its pitch following
// its value; written to a WAV file headless and played by the page.
#pragma once

#include <cstdint>
#include <vector>

namespace pelmorvian {

// One curve's sweep: the pitch at each whole degree from the left edge, 0 for silence, and where
// it crosses zero. The pitch glides linearly from one degree to the next; a stretch with silence
// at either end is silent. A pitch below kAxisHertz is a value below the axis, sounded in the
// hollow timbre.
struct AudioSweep {
  std::vector<float> hertz;
  std::vector<std::uint8_t> ticks;  // 1 where a tick sounds
};

// A whole sweep, left edge to right, takes one of these; the middle one unless asked.
inline constexpr double kSweepSpeeds[] = {2, 4, 8};
inline constexpr double kSweepSeconds = 4;
inline constexpr double kSweepGapSeconds = 0.5;  // silence between two curves
inline constexpr double kTickSeconds = 0.005;    // a zero's tick
inline constexpr double kTickHertz = 2000;
inline constexpr double kAxisHertz = 440;           // the pitch of y = 0
inline constexpr double kSoundFadeSeconds = 0.005;  // into and out of every stretch of sound
inline constexpr int kAudioTraceRate = 44100;       // samples per second of a written trace

// When a sweep of `seconds` reaches point k of n.
inline double sweepSeconds(std::size_t k, std::size_t n, double seconds) {
  return n > 1 ? seconds * static_cast<double>(k) / static_cast<double>(n - 1) : 0;
}

// When point k's tick starts: at the point, or early enough to end with the sweep.
inline double tickSeconds(std::size_t k, std::size_t n, double seconds) {
  const double at = sweepSeconds(k, n, seconds);
  return at + kTickSeconds > seconds ? seconds - kTickSeconds : at;
}

}  // namespace pelmorvian
