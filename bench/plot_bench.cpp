// The plot pass at density 10 against its floor: sines stored to singles plus pixel writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "console/console.h"
#include "core/run_grapher.h"
#include "model/grapher.h"
#include "plot/curve_evaluation.h"
#include "plot/plot_pass.h"

namespace pelmorvian {
namespace {

constexpr int kSamples = 14401;

// A start-up screen with a linked pair at density 10, connection and summation on.
struct LinkedPair {
  LinkedPair() : platform({}), console(platform), grapher(console) {
    startUp(grapher);
    GrapherState& st = grapher.state;
    st.functions[1] = {FunctionType::kSin, 2, 360, 0, 0};
    st.functions[2] = {FunctionType::kCos, 1.5f, 180, 30, 0.5f};
    st.colorSet = 3;
    st.density = 10;
    st.connection = 1;
    st.summation = 1;
    st.link = 1;
    st.currentFunction = 1;
    plotCurve(grapher);
    st.currentFunction = 2;
  }
  HeadlessPlatform platform;
  Console console;
  Grapher grapher;
};

void BM_SecondaryPlotPass(benchmark::State& state) {
  LinkedPair pair;
  for (auto _ : state) {
    plotCurve(pair.grapher);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_SecondaryPlotPass)->Unit(benchmark::kMicrosecond);

// F2's replot of the pair: clear, the primary's pass, the secondary's pass.
void BM_FullReplot(benchmark::State& state) {
  LinkedPair pair;
  for (auto _ : state) {
    replotRuleA(pair.grapher);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kSamples);
}
BENCHMARK(BM_FullReplot)->Unit(benchmark::kMicrosecond);

void BM_Floor(benchmark::State& state) {
  std::vector<float> values(kSamples);
  Framebuffer fb;
  const float dpr = degreesPerRadian();
  for (auto _ : state) {
    float x = -720;
    for (int k = 0; k < kSamples; ++k, x += 0.1f) {
      values[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(static_cast<long double>(x) / dpr));
      fb.pixels[static_cast<std::size_t>(k) * 21 % fb.pixels.size()] = 3;
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::DoNotOptimize(fb.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

// Reports as usual, then the ratio of each pass to the floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = times_.find("BM_Floor");
    if (floor == times_.end() || floor->second <= 0) return;
    for (const auto& [name, t] : times_) {
      // A full replot is two passes: it is held against twice the floor.
      const double floors = name == "BM_FullReplot" ? 2 : 1;
      if (name != "BM_Floor") {
        std::printf("%s / (%g x BM_Floor) = %.2f\n", name.c_str(), floors, t / (floors * floor->second));
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace pelmorvian

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelmorvian::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
