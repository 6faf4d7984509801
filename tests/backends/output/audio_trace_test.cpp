// The audio trace's samples for sweeps made by hand: what no curve of the grapher shows as plainly.
#include "backends/output/audio_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace pelmorvian {
namespace {

// A sweep of 1441 points at one pitch, silent where `silent` says.
AudioSweep sweepAt(float hertz, bool (*silent)(int degree)) {
  AudioSweep s;
  for (int k = 0; k < 1441; ++k) {
    s.hertz.push_back(silent(k) ? 0 : hertz);
    s.ticks.push_back(0);
  }
  return s;
}

// Sounds that start and stop anywhere: at the sweep's ends, and in stretches of a single degree,
// shorter than a fade, between nine silent ones. A step within a millisecond of where a sound
// meets silence stays under 2 % of full scale; a tone at its full level steps by up to 7 %, one
// cut off by up to 50 %.
TEST(AudioTrace, EverySoundFadesInAndOut) {
  struct Case {
    std::string name;
    float hertz;
    bool (*silent)(int degree);
    std::size_t silences;
  };
  const Case cases[] = {
      {"880 Hz throughout", 880, [](int) { return false; }, 0},
      {"439 Hz throughout (hollow)", 439, [](int) { return false; }, 0},
      {"880 Hz, a degree in ten", 880, [](int k) { return k % 10 > 1; }, 144},
      {"220 Hz, a degree in ten", 220, [](int k) { return k % 10 > 1; }, 144},
      {"880 Hz, the last degree", 880, [](int k) { return k < 1439; }, 1},
  };
  for (const double seconds : {2.0, 4.0, 8.0}) {
    for (const Case& c : cases) {
      const std::vector<std::int16_t> s = audioTraceSamples({sweepAt(c.hertz, c.silent)}, seconds);
      const std::string what = c.name + " in " + std::to_string(seconds) + " s";
      ASSERT_EQ(s.size(), static_cast<std::size_t>(seconds * 44100)) << what;
      // Where sound meets silence (20 zeros or more, which no tone holds), the start and the end included.
      std::vector<std::size_t> edges{0, s.size()};
      for (std::size_t i = 0; i < s.size();) {
        std::size_t end = i;
        while (end < s.size() && s[end] == 0) ++end;
        if (end - i >= 20) edges.insert(edges.end(), {i, end});
        i = std::max(end, i + 1);
      }
      EXPECT_EQ(edges.size(), 2 + 2 * c.silences) << what;
      int largest = 0;
      for (const std::size_t edge : edges) {
        for (std::size_t i = edge > 44 ? edge - 44 : 1; i < std::min(edge + 44, s.size()); ++i)
          largest = std::max(largest, std::abs(s[i] - s[i - 1]));
      }
      EXPECT_LT(largest, 655) << what;
      EXPECT_EQ(s.front(), 0) << what;
      EXPECT_EQ(s.back(), 0) << what;
    }
  }
}

}  // namespace
}  // namespace pelmorvian
