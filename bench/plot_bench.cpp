// The plot passes at density 10 against their floors: the replot against vector double sines
// stored to singles plus one write per final pixel; the passes against libm's double sines stored
// to singles plus the passes' own pixel writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "console/console.h"
#include "core/run_grapher.h"
#include "model/grapher.h"
#include "panels/graph_frame.h"
#include "plot/curve_evaluation.h"
#include "plot/plot_pass.h"
#include "plot/sample_values.h"

namespace pelmorvian {
namespace {

// Times the grapher's real plot passes and a hand-written minimum of the same work, then prints
// how the two compare. LinkedPair drives the real code through plotCurve and replotRuleA on a
// headless platform, while Floor draws the same two function slots into a framebuffer of its own.
// Two further pairs set the evaluators and row finders in use against their long double
// references. RatioReporter gathers the times by function name as runs are reported and divides
// them in Finalize, so its name table must match the benchmark functions. Within Floor the
// secondary pass reads values that the primary pass stored, so the primary has to run first.
constexpr int kSamples = 14401;
const FunctionSlot kPrimary = {FunctionType::kSin, 2, 360, 0, 0};
const FunctionSlot kSecondary = {FunctionType::kCos, 1.5f, 180, 30, 0.5f};

// A start-up screen with a linked pair at density 10, connection and summation on.
struct LinkedPair {
  LinkedPair() : platform({}), console(platform), grapher(console) {
    startUp(grapher);
    GrapherState& st = grapher.state;
    st.functions[1] = kPrimary;
    st.functions[2] = kSecondary;
    st.colorSet = 3;
    st.density = 10;
    st.connection = 1;
    st.summation = 1;
    st.link = 1;
    st.currentFunction = 1;
    // The primary is plotted once here, so that a secondary pass starts with its partner already
    // done. currentFunction is then left at 2, which BM_SecondaryPlotPass relies on and
    // BM_PrimaryPlotPass sets back to 1.
    plotCurve(grapher);
    st.currentFunction = 2;
  }
  // The declaration order matters: console is built from platform and grapher from console, and
  // members are constructed in the order declared here.
  HeadlessPlatform platform;
  Console console;
  Grapher grapher;
};

void BM_PrimaryPlotPass(benchmark::State& state) {
  LinkedPair pair;
  pair.grapher.state.currentFunction = 1;
  for (auto _ : state) {
    plotCurve(pair.grapher);
    // Makes the compiler treat memory as read here, so that the pass's writes cannot be dropped or
    // put off to a later iteration.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PrimaryPlotPass)->Unit(benchmark::kMicrosecond);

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
    replotFunctions(pair.grapher);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kSamples);
}
BENCHMARK(BM_FullReplot)->Unit(benchmark::kMicrosecond);

// The least any pass can do: per sample one double sine stored as a single, and the pixels the
// pass writes (the dot; for the secondary also the connection bar and the summation dot), with
// plain integer rows and no key poll.
class Floor {
 public:
  // The area comes from a freshly initialised state, and the 10 has to agree with the density
  // LinkedPair sets, or the floor would measure a different amount of work.
  Floor() {
    GrapherState st;
    initialiseState(st);
    area_ = st.graphArea;
    grid_ = makeSampleGrid(10, area_);
    dpr_ = degreesPerRadian();
    primary_ = makeCurveCoefficients(kPrimary, area_);
    secondary_ = makeCurveCoefficients(kSecondary, area_);
  }

  void clear() {
    for (int y = row(area_.top); y <= row(area_.bottom); ++y) {
      // The right column belongs to the graph, hence the + 1: columns 80 to 639 would be 560
      // pixels. memset counts bytes, so this relies on one byte per pixel.
      std::memset(&fb_.pixels[index(row(area_.left), y)], 0, static_cast<std::size_t>(area_.right - area_.left) + 1);
    }
  }

  void primaryPass() {
    float x = grid_.firstX;
    float px = grid_.firstPixelX;
    // The integer k decides when to stop, not the accumulated x, so rounding in the float steps
    // cannot push k past the end of primaryValues_.
    for (std::size_t k = 0; k < kSamples; ++k, x += grid_.xStep, px += grid_.pixelStep) {
      const float s = value(primary_, std::sin(radians(primary_, x)));
      // Stored even when the dot falls outside the graph, because secondaryPass needs a value for
      // each sample.
      primaryValues_[k] = s;
      // Keeps the row inside the graph. With centreY at 179.5, a value of 179.5 gives row 0 and
      // -179.5 gives row 359.
      if (std::fabs(s) <= area_.centreY) put(row(px), row(area_.centreY - s), 3);
    }
  }

  void secondaryPass() {
    float x = grid_.firstX;
    float px = grid_.firstPixelX;
    for (std::size_t k = 0; k < kSamples; ++k, x += grid_.xStep, px += grid_.pixelStep) {
      const float s = value(secondary_, std::cos(radians(secondary_, x)));
      const int column = row(px);
      // Both rows are clamped, so a bar to a curve that has left the graph stops at the edge
      // instead of writing outside it.
      const int yS = std::clamp(row(area_.centreY - s), row(area_.top), row(area_.bottom));
      const int yP = std::clamp(row(area_.centreY - primaryValues_[k]), row(area_.top), row(area_.bottom));
      if (std::fabs(s) <= area_.centreY) put(column, yS, 3);
      // Fills only the rows strictly between the dots: for 100 and 104 it writes 101, 102 and 103,
      // and for equal or adjacent rows nothing.
      for (int y = std::min(yS, yP) + 1; y < std::max(yS, yP); ++y) put(column, y, 11);
      // The midpoint uses the clamped rows and integer division, so 100 and 103 give 101.
      put(column, (yS + yP) / 2, 11);
    }
  }

  const Framebuffer& framebuffer() const { return fb_; }

 private:
  double radians(const CurveCoefficients& c, float x) const {
    // angleFactor is widened before the multiplication, so the product is not first rounded to
    // single precision. The sum is in degrees, and dividing by dpr_ gives radians.
    return (static_cast<double>(c.angleFactor) * x + c.hShift) / dpr_;
  }
  static float value(const CurveCoefficients& c, double f) {
    return static_cast<float>(f * c.amplitudePixels + c.offsetPixels);
  }
  // Rounds to nearest with halves going up: 179.4 gives 179 and 179.5 gives 180. The cast
  // truncates toward zero, so this holds only for rows that are not negative.
  static int row(float y) { return static_cast<int>(y + 0.5f); }
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }
  void put(int x, int y, std::uint8_t a) { fb_.pixels[index(x, y)] = a; }

  GraphArea area_;
  SampleGrid grid_;
  float dpr_ = 0;
  CurveCoefficients primary_, secondary_;
  // Holds zeros until primaryPass has run; its size must stay kSamples, since both passes index it
  // by sample number.
  std::vector<float> primaryValues_ = std::vector<float>(kSamples);
  Framebuffer fb_;
};

void BM_FloorPrimaryPass(benchmark::State& state) {
  Floor floor;
  for (auto _ : state) {
    floor.primaryPass();
    // Handing out the pixel pointer makes the buffer visible to the outside, so that ClobberMemory
    // covers it too.
    benchmark::DoNotOptimize(floor.framebuffer().pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_FloorPrimaryPass)->Unit(benchmark::kMicrosecond);

void BM_FloorSecondaryPass(benchmark::State& state) {
  Floor floor;
  // Run once outside the timed loop to fill primaryValues_. Without it each bar would reach to the
  // centre line, and the number of pixels written would differ.
  floor.primaryPass();
  for (auto _ : state) {
    floor.secondaryPass();
    benchmark::DoNotOptimize(floor.framebuffer().pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_FloorSecondaryPass)->Unit(benchmark::kMicrosecond);

void BM_FloorReplot(benchmark::State& state) {
  Floor floor;
  for (auto _ : state) {
    floor.clear();
    floor.primaryPass();
    floor.secondaryPass();
    benchmark::DoNotOptimize(floor.framebuffer().pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kSamples);
}
BENCHMARK(BM_FloorReplot)->Unit(benchmark::kMicrosecond);

// The floor the replot is held to now: per sample one vector double sine stored as a single
// (plot/sample_values.h, without the proof's checks), and one write per pixel the two passes leave
// changed in the cleared graph, no pixel written twice, with no key poll.
class VectorFloor {
 public:
  VectorFloor() {
    const GraphArea& a = pair_.grapher.state.graphArea;
    const SampleGrid grid = makeSampleGrid(10, a);
    for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) xs_.push_back(x);
    primary_ = makeCurveCoefficients(kPrimary, a);
    secondary_ = makeCurveCoefficients(kSecondary, a);
    replotFunctions(pair_.grapher);
    const Framebuffer drawn = pair_.grapher.screen.framebuffer();
    clearGraph(pair_.grapher.screen, a);
    const Framebuffer& cleared = pair_.grapher.screen.framebuffer();
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
      if (drawn.pixels[i] != cleared.pixels[i])
        finalPixels_.push_back({static_cast<std::uint32_t>(i), drawn.pixels[i]});
    }
    // Column by column, as a pass reaches them.
    std::sort(finalPixels_.begin(), finalPixels_.end(), [](const Final& l, const Final& r) {
      return std::pair(l.index % kScreenWidth, l.index) < std::pair(r.index % kScreenWidth, r.index);
    });
    fb_ = cleared;
  }

  void replot() {
    for (std::size_t y = 0; y <= 359; ++y) std::memset(&fb_.pixels[y * kScreenWidth + 81], 0, 559);
    unprovenVectorValues(sinePath(), primary_, false, dpr_, xs_, primaryValues_);
    unprovenVectorValues(sinePath(), secondary_, true, dpr_, xs_, secondaryValues_);
    for (const Final& f : finalPixels_) fb_.pixels[f.index] = f.value;
  }
  const Framebuffer& framebuffer() const { return fb_; }
  std::size_t pixels() const { return finalPixels_.size(); }

 private:
  struct Final {
    std::uint32_t index;
    std::uint8_t value;
  };
  LinkedPair pair_;
  std::vector<float> xs_;
  CurveCoefficients primary_, secondary_;
  float dpr_ = degreesPerRadian();
  std::vector<float> primaryValues_ = std::vector<float>(kSamples);
  std::vector<float> secondaryValues_ = std::vector<float>(kSamples);
  std::vector<Final> finalPixels_;
  Framebuffer fb_;
};

void BM_VectorFloorReplot(benchmark::State& state) {
  VectorFloor floor;
  for (auto _ : state) {
    floor.replot();
    benchmark::DoNotOptimize(floor.framebuffer().pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(floor.pixels());
  state.SetItemsProcessed(state.iterations() * 2 * kSamples);
}
BENCHMARK(BM_VectorFloorReplot)->Unit(benchmark::kMicrosecond);

// One sample's value alone, over the secondary's grid: as the passes evaluate it, and by the
// long double reference that every sample used before.
template <float (*evaluate)(const CurveCoefficients&, FunctionType, float, float)>
void evaluateGrid(benchmark::State& state) {
  GrapherState st;
  initialiseState(st);
  const SampleGrid grid = makeSampleGrid(10, st.graphArea);
  const CurveCoefficients c = makeCurveCoefficients(kSecondary, st.graphArea);
  const float dpr = degreesPerRadian();
  for (auto _ : state) {
    for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) {
      benchmark::DoNotOptimize(evaluate(c, kSecondary.type, x, dpr));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
// The same grid at once, as the passes evaluate it (the vector path the CPU has).
void BM_EvaluatePass(benchmark::State& state) {
  GrapherState st;
  initialiseState(st);
  const SampleGrid grid = makeSampleGrid(10, st.graphArea);
  const CurveCoefficients c = makeCurveCoefficients(kSecondary, st.graphArea);
  std::vector<float> xs;
  for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) xs.push_back(x);
  std::vector<float> out(xs.size());
  for (auto _ : state) {
    evaluateSamples(c, kSecondary.type, degreesPerRadian(), xs, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EvaluatePass)->Unit(benchmark::kMicrosecond);

void BM_EvaluateSample(benchmark::State& state) { evaluateGrid<evaluateSample>(state); }
void BM_EvaluateSampleReference(benchmark::State& state) { evaluateGrid<evaluateSampleReference>(state); }
BENCHMARK(BM_EvaluateSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateSampleReference)->Unit(benchmark::kMicrosecond);

// The rows a linked pair's sample is drawn at (the secondary's dot, the bar's ends, the summation
// dot), from stored values: as the passes find them, and by the long double references.
struct PairValues {
  PairValues() {
    initialiseState(st);
    const SampleGrid grid = makeSampleGrid(10, st.graphArea);
    const CurveCoefficients p = makeCurveCoefficients(kPrimary, st.graphArea);
    const CurveCoefficients s = makeCurveCoefficients(kSecondary, st.graphArea);
    for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) {
      // Both vectors grow in the same loop, so one index k means the same x in each and their
      // lengths agree.
      primary.push_back(evaluateSample(p, kPrimary.type, x, degreesPerRadian()));
      secondary.push_back(evaluateSample(s, kSecondary.type, x, degreesPerRadian()));
    }
  }
  GrapherState st;
  std::vector<float> primary, secondary;
};

void BM_PixelRows(benchmark::State& state) {
  const PairValues v;
  const GraphArea& a = v.st.graphArea;
  for (auto _ : state) {
    for (std::size_t k = 0; k < v.primary.size(); ++k) {
      benchmark::DoNotOptimize(screenY(v.secondary[k], a));
      benchmark::DoNotOptimize(connectionBarInDouble(a, v.primary[k], v.secondary[k]));
      benchmark::DoNotOptimize(summationRowInDouble(a, v.primary[k], v.secondary[k]));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
void BM_PixelRowsReference(benchmark::State& state) {
  const PairValues v;
  const GraphArea& a = v.st.graphArea;
  for (auto _ : state) {
    for (std::size_t k = 0; k < v.primary.size(); ++k) {
      benchmark::DoNotOptimize(screenYReference(v.secondary[k], a));
      benchmark::DoNotOptimize(connectionBarReference(a, v.primary[k], v.secondary[k]));
      benchmark::DoNotOptimize(summationRowReference(a, v.primary[k], v.secondary[k]));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PixelRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelRowsReference)->Unit(benchmark::kMicrosecond);

// Reports as usual, then the ratio of each pass to its floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With repetitions, the median stands for the benchmark.
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if ((single || median) && r.iterations > 0) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_FullReplot", "BM_VectorFloorReplot"},           {"BM_PrimaryPlotPass", "BM_FloorPrimaryPass"},
        {"BM_SecondaryPlotPass", "BM_FloorSecondaryPass"},   {"BM_FullReplot", "BM_FloorReplot"},
        {"BM_EvaluateSampleReference", "BM_EvaluateSample"}, {"BM_PixelRowsReference", "BM_PixelRows"}};
    for (const auto& [pass, floor] : pairs) {
      const auto p = times_.find(pass);
      const auto f = times_.find(floor);
      if (p == times_.end() || f == times_.end() || f->second <= 0) continue;
      std::printf("%s / %s = %.2f\n", pass, floor, p->second / f->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace pelmorvian

int main(int argc, char** argv) {
  // Initialize takes out of argv the flags it knows, so whatever is left for the next check is a
  // mistake.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelmorvian::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
