// The traced curves against what the plot itself computed and drew.
#include "plot/curve_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plot/curve_evaluation.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

constexpr const char* kSine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}1{Enter}";
constexpr const char* kLinkedCosine = "{F1}y{Enter}cos{Enter}1{Enter}360{Enter}0,0{Enter}";
constexpr const char* kSummationOn = "{F4}{Right}{Enter}";

std::vector<CurveTrace> curvesAfter(const std::string& script) {
  Session s(script);
  s.run();
  return traceCurves(s.state());
}

// At density 1 the plot has a sample at every whole degree and keeps the primary's values: the
// trace's value there is that value, in units.
TEST(CurveTrace, ValuesAreThePlotsOwnAtEveryDegree) {
  for (const char* primary : {"{F1}sin{Enter}2{Enter}360{Enter}30,.5{Enter}1{Enter}",
                              "{F1}csc{Enter}-1.5{Enter}200{Enter}10,0{Enter}1{Enter}",
                              "{F1}tan{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}"}) {
    Session s(primary);
    s.run();
    const std::vector<CurveTrace> curves = traceCurves(s.state());
    ASSERT_EQ(curves.size(), 1u) << primary;
    int compared = 0;
    for (int x = kTraceFirstX; x <= kTraceLastX; ++x) {
      const float stored = s.state().primarySamples[static_cast<std::size_t>(x + 720)];
      const float y = curves[0].y[static_cast<std::size_t>(x + 720)];
      if (std::isnan(y)) continue;  // a pole, which the plot keeps as its pole value
      EXPECT_EQ(y, static_cast<float>(stored / 44.875L)) << primary << " at x = " << x;
      ++compared;
    }
    EXPECT_GT(compared, 1400) << primary;
  }
}

TEST(CurveTrace, ShowsThePlottedCurvesInOrder) {
  EXPECT_TRUE(curvesAfter("").empty());
  EXPECT_EQ(curvesAfter(kSine).size(), 1u);
  const std::vector<CurveTrace> three = curvesAfter(std::string(kSine) + kLinkedCosine + kSummationOn);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].curve, TracedCurve::kPrimary);
  EXPECT_EQ(three[1].curve, TracedCurve::kSecondary);
  EXPECT_EQ(three[2].curve, TracedCurve::kSummation);
  // sin at 2 and cos at 1: at x = 0 their mean is .5.
  EXPECT_EQ(three[2].y[720], 0.5f);
  // A secondary not linked replaces the primary: one curve.
  EXPECT_EQ(curvesAfter(std::string(kSine) + "{F1}n{Enter}cos{Enter}1{Enter}360{Enter}0,0{Enter}").size(), 1u);
}

struct TraceCase {
  const char* name;
  const char* script;
  std::size_t curve;
  int from;
  int to;
  const char* line;
};

class TraceLine : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceLine, SaysTheValueAndWhatWasPassed) {
  const TraceCase& c = GetParam();
  const std::vector<CurveTrace> curves = curvesAfter(c.script);
  ASSERT_LT(c.curve, curves.size());
  EXPECT_EQ(traceLine(curves[c.curve], c.from, c.to), c.line);
}

const std::string kPair = std::string(kSine) + kLinkedCosine + kSummationOn;

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceLine,
    ::testing::Values(
        TraceCase{"ArrivingAtAMaximum", kSine, 0, 75, 90, "Primary at x = 90°: y = 2, maximum"},
        TraceCase{"LeavingAMaximumSaysNothingOfIt", kSine, 0, 90, 105, "Primary at x = 105°: y = 1.931852"},
        TraceCase{"PassingAMinimumLeftwards", kSine, 0, -75, -105, "Primary at x = -105°: y = -1.931852, minimum"},
        TraceCase{"ReachingAZero", kSine, 0, -15, 0, "Primary at x = 0°: y = 0, zero"},
        // The plot's own single pi leaves sin 180° a little off 0: that is the value it draws.
        TraceCase{"PassingAZeroAndAMaximumAtOnce", kSine, 0, 0, 180,
                  "Primary at x = 180°: y = -3.44986E-07, zero, maximum"},
        TraceCase{"CosecantPole", "{F1}csc{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}", 0, -15, 0,
                  "Primary at x = 0°: y undefined"},
        TraceCase{"TangentPole", "{F1}tan{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}", 0, 75, 90,
                  "Primary at x = 90°: y undefined"},
        TraceCase{"OffTheScreen", "{F1}sec{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}", 0, 75, 80,
                  "Primary at x = 80°: y = 5.758773, off the screen"},
        TraceCase{"Secondary", kPair.c_str(), 1, 0, 0, "Secondary at x = 0°: y = 1, maximum"},
        TraceCase{"Summation", kPair.c_str(), 2, -15, 0, "Summation at x = 0°: y = .5"}),
    [](const ::testing::TestParamInfo<TraceCase>& param) { return std::string(param.param.name); });

TEST(CurveTrace, TangentsZerosAreNotItsPoles) {
  const std::vector<CurveTrace> c = curvesAfter("{F1}tan{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}");
  ASSERT_EQ(c.size(), 1u);
  // Across a pole the sign changes, which is no zero.
  EXPECT_EQ(traceLine(c[0], 85, 95), "Primary at x = 95°: y = -11.43004, off the screen");
  EXPECT_EQ(curveFeatures(c[0]), "9 zeros, every 180°; poles at -630°, -450°, -270°, -90°, 90°, 270°, 450° and 630°");
}

TEST(CurveTrace, FeaturesListedOrSpaced) {
  EXPECT_EQ(curveFeatures(curvesAfter(kSine)[0]),
            "9 zeros, every 180°; maxima at -630°, -270°, 90° and 450°; minima at -450°, -90°, 270° and 630°");
  // A vertical shift beyond the amplitude: no zeros; one long period: one maximum.
  EXPECT_EQ(curveFeatures(curvesAfter("{F1}cos{Enter}1{Enter}1440{Enter}0,2{Enter}1{Enter}")[0]), "maximum at 0°");
  EXPECT_EQ(curveFeatures(curvesAfter("{F1}sin{Enter}1{Enter}90{Enter}0,0{Enter}1{Enter}")[0]),
            "33 zeros, every 45°; 16 maxima, every 90°; 16 minima, every 90°");
}

TEST(CurveTrace, PitchIsAnOctaveEveryFourUnits) {
  EXPECT_EQ(traceHertz(0), 440);
  EXPECT_EQ(traceHertz(4), 880);
  EXPECT_EQ(traceHertz(-4), 220);
  EXPECT_FLOAT_EQ(traceHertz(2), 440 * std::sqrt(2.0f));
  EXPECT_EQ(traceHertz(4.01f), 0);
  EXPECT_EQ(traceHertz(std::nanf("")), 0);
}

}  // namespace
}  // namespace pelmorvian
