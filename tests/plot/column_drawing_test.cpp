// A linked pair's passes against the same samples drawn one by one through the Screen with the
// long double references: pixel for pixel, the overlaps of the drawing order included, whether a
// column is kept back until it is done or written after every sample, and when Esc ends the
// secondary's pass in the middle of a column.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plot/curve_evaluation.h"
#include "plot/plot_pass.h"
#include "plot/sample_values.h"
#include "support/graph_area.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

struct PairCase {
  const char* name;
  FunctionSlot primary;
  FunctionSlot secondary;
  float density;
  float colorSet;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

// The passes' samples drawn by the Screen's own calls, every row by a reference; up to `last`
// samples of the secondary's pass.
void drawByReference(Grapher& g, const PairCase& c, std::size_t last) {
  GrapherState& st = g.state;
  const GraphArea& a = st.graphArea;
  const float dpr = degreesPerRadian();
  const SampleGrid grid = makeSampleGrid(c.density, a);
  for (const int pass : {1, 2}) {
    const FunctionSlot& f = pass == 1 ? c.primary : c.secondary;
    const CurveCoefficients k = makeCurveCoefficients(f, a);
    drawShiftGuides(g.screen, a, f);
    float px = grid.firstPixelX;
    std::size_t index = 0;
    for (float x = grid.firstX; x <= grid.lastX && (pass == 1 || index < last); x += grid.xStep, ++index) {
      const float s = evaluateSampleReference(k, f.type, x, dpr);
      if (isVisible(s, a)) g.screen.pset(static_cast<long double>(px), screenYReference(s, a), c.colorSet);
      if (pass == 2) {
        const float p = st.primarySamples[index];
        const BarRows<long double> bar = connectionBarReference(a, p, s);
        g.screen.line(static_cast<long double>(px), bar.from, static_cast<long double>(px), bar.to, c.colorSet + 8);
        g.screen.pset(static_cast<long double>(px), static_cast<long double>(summationRowReference(a, p, s)),
                      c.colorSet + 8);
      } else {
        st.primarySamples[index] = s;
      }
      px += grid.pixelStep;
    }
  }
}

enum class Drawing { kKeptBack, kEverySample, kStoppedInAColumn };

void plotPair(Session& s, const PairCase& c, Drawing drawing) {
  if (drawing == Drawing::kEverySample) s.platform.showWhilePolling();
  startUp(s.grapher);
  GrapherState& st = s.state();
  st.functions[1] = c.primary;
  st.functions[2] = c.secondary;
  st.colorSet = c.colorSet;
  st.density = c.density;
  st.connection = 1;
  st.summation = 1;
  st.link = 1;
  st.currentFunction = 1;
  plotCurve(s.grapher);
  st.currentFunction = 2;
  plotCurve(s.grapher);
}

class ColumnDrawingTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(ColumnDrawingTest, DrawsWhatTheReferencesDraw) {
  const PairCase& c = GetParam();
  const auto samples = static_cast<std::size_t>(sampleCount(makeSampleGrid(c.density, testing::startGraphArea())));
  // The secondary's pass ends 37 samples into it, after the primary's `samples` polls.
  const std::string esc = "{after " + std::to_string(samples + 37) + "}{Esc}";
  for (const Drawing drawing : {Drawing::kKeptBack, Drawing::kEverySample, Drawing::kStoppedInAColumn}) {
    Session plotted(drawing == Drawing::kStoppedInAColumn ? esc : "");
    plotPair(plotted, c, drawing);
    Session reference("");
    startUp(reference.grapher);
    reference.state().density = c.density;
    drawByReference(reference.grapher, c, drawing == Drawing::kStoppedInAColumn ? 37 : samples);
    int differing = 0;
    for (int y = 0; y <= 359; ++y) {
      for (int x = 81; x < kScreenWidth; ++x) differing += plotted.pixel(x, y) != reference.pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << "drawing " << static_cast<int>(drawing) << " on the " << sinePathName(sinePath())
                            << " path";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ColumnDrawingTest,
    ::testing::Values(
        PairCase{
            "TheBenchmarksPair", {FunctionType::kSin, 2, 360, 0, 0}, {FunctionType::kCos, 1.5f, 180, 30, 0.5f}, 10, 3},
        PairCase{"ShiftedGuidesAndOverlaps",
                 {FunctionType::kSin, 1, 720, 45, 0.25f},
                 {FunctionType::kSin, 1, 710, 40, 0.2f},
                 10,
                 2},
        PairCase{"PolesAndClamps", {FunctionType::kCsc, 1, 360, 0, 0}, {FunctionType::kSec, 3, 200, 10, -1}, 1.5f, 1},
        PairCase{"TangentsAboveAndBelow",
                 {FunctionType::kTan, 9, 90, 0, 4.5f},
                 {FunctionType::kCot, 7, 45, 12, -4.5f},
                 7.5f,
                 5},
        PairCase{"TinyAndHuge",
                 {FunctionType::kCos, 1e-30f, 360, 0, 1e-30f},
                 {FunctionType::kSin, 1e30f, 1e-3f, 0.5f, 0},
                 2,
                 4}),
    [](const ::testing::TestParamInfo<PairCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pelmorvian
