// An audio trace: each curve swept from the graph's left edge to its right, its pitch following
// its value; written to a WAV file headless and played by the page.
#pragma once

#include <cstdint>
#include <vector>

namespace pelmorvian {

// One curve's sweep: the pitch at each whole degree from the left edge, 0 for silence, and where
// it crosses zero. The pitch glides linearly from one degree to the next; a stretch with silence
// at either end is silent.
struct AudioSweep {
  std::vector<float> hertz;
  std::vector<std::uint8_t> ticks;  // 1 where a tick sounds
};

inline constexpr double kSweepSeconds = 4;       // a whole sweep, left edge to right
inline constexpr double kSweepGapSeconds = 0.5;  // silence between two curves
inline constexpr double kTickSeconds = 0.005;    // a zero's tick
inline constexpr double kTickHertz = 2000;
inline constexpr int kAudioTraceRate = 44100;  // samples per second of a written trace

// When the sweep reaches point k of n.
inline double sweepSeconds(std::size_t k, std::size_t n) {
  return n > 1 ? kSweepSeconds * static_cast<double>(k) / static_cast<double>(n - 1) : 0;
}

}  // namespace pelmorvian
