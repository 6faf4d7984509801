// The Screen's drawing calls as a plot pass at density 10 makes them: 14,401 dots, connection bars, guide dots.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "console/screen.h"

namespace pelmorvian {
namespace {

constexpr int kSamples = 14401;
constexpr float kCentreY = 179.5f;

// Two curves in single precision, as stored samples are: pixel column and the two values.
struct Samples {
  Samples() {
    float px = 80;
    for (int k = 0; k < kSamples; ++k, px += 560.0f / 14400) {
      column.push_back(px);
      primary.push_back(static_cast<float>(90 * std::sin(k * 0.0021816615)));
      secondary.push_back(static_cast<float>(70 * std::cos(k * 0.0043633231 + 0.5)));
    }
  }
  std::vector<float> column, primary, secondary;
};

const Samples& samples() {
  static const Samples s;
  return s;
}

void BM_ScreenDots(benchmark::State& state) {
  const Samples& s = samples();
  Screen screen;
  screen.open();
  for (auto _ : state) {
    for (int k = 0; k < kSamples; ++k) screen.pset(s.column[k], static_cast<long double>(kCentreY) - s.primary[k], 3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ScreenDots)->Unit(benchmark::kMicrosecond);

// Vertical bars between the two curves, ends moved in by one as the pass does.
void BM_ScreenConnectionBars(benchmark::State& state) {
  const Samples& s = samples();
  Screen screen;
  screen.open();
  for (auto _ : state) {
    for (int k = 0; k < kSamples; ++k) {
      const float a = kCentreY - s.primary[k], b = kCentreY - s.secondary[k];
      const float lo = a < b ? a : b, hi = a < b ? b : a;
      screen.line(s.column[k], lo + 1.0L, s.column[k], hi - 1.0L, 11);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ScreenConnectionBars)->Unit(benchmark::kMicrosecond);

// Guide dots every other pixel at a long double row, as a shifted curve's guide is placed.
void BM_ScreenGuideDots(benchmark::State& state) {
  Screen screen;
  screen.open();
  const long double y = kCentreY - 359.0L * 0.3f / 8;
  for (auto _ : state) {
    for (float x = 80; x <= 639; x += 2) screen.pset(x, y, 8);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 280);
}
BENCHMARK(BM_ScreenGuideDots)->Unit(benchmark::kMicrosecond);

// Diagonal lines across the graph, which no pass draws but the Screen offers.
void BM_ScreenDiagonals(benchmark::State& state) {
  Screen screen;
  screen.open();
  for (auto _ : state) {
    for (int k = 0; k < 100; ++k) screen.line(80 + k, 0.5L * k, 639 - k, 359 - 0.5L * k, 5);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ScreenDiagonals)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelmorvian

BENCHMARK_MAIN();
