// The traced curves against what the plot itself computed and drew.
#include "plot/curve_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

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

// Whole degrees stand for places between them: the spacing is of the places themselves.
TEST(CurveTrace, FeaturesAreEveryNDegreesOnlyWhenEvenlySpaced) {
  // 1 + 3 sin 2x: two zeros in each 180°, 109.5° and 70.5° apart in turn.
  EXPECT_EQ(curveFeatures(curvesAfter("{F1}sin{Enter}3{Enter}180{Enter}0,1{Enter}1{Enter}")[0]),
            "16 zeros; maxima at -675°, -495°, -315°, -135°, 45°, 225°, 405° and 585°; "
            "minima at -585°, -405°, -225°, -45°, 135°, 315°, 495° and 675°");
  // A period of 177.4°: zeros 88.7° apart, which whole degrees place 88° and 89° apart.
  EXPECT_EQ(curveFeatures(curvesAfter("{F1}sin{Enter}1{Enter}177.4{Enter}0,0{Enter}1{Enter}")[0]),
            "17 zeros, every 88.7°; maxima at -665°, -488°, -310°, -133°, 44°, 222°, 399° and 577°; "
            "minima at -577°, -399°, -222°, -44°, 133°, 310°, 488° and 665°");
  EXPECT_EQ(curveFeatures(curvesAfter("{F1}tan{Enter}1{Enter}177.4{Enter}0,0{Enter}1{Enter}")[0]),
            "17 zeros, every 88.7°; 16 poles, every 88.7°");
}

TEST(CurveTrace, EvenSpacingAllowsHalfADegreeBetweenGaps) {
  struct Case {
    std::vector<float> places;
    std::optional<float> spacing;
  };
  const Case cases[] = {
      {{-720, -540, -360, -180, 0, 180, 360, 540, 720}, 180.0F},
      {{0, 88.7F, 177.4F, 266.1F, 354.8F}, 88.7F},
      {{-690, -580.5F, -510, -400.5F, -330, -220.5F}, std::nullopt},  // 109.5° and 70.5° in turn
      {{0, 50, 100.5F, 150.5F}, 50.1666667F},                         // gaps 50, 50.5, 50
      {{0, 50, 100.6F}, std::nullopt},                                // gaps 50 and 50.6
      {{10, 30}, 20.0F},
      {{90}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<float> spacing = evenSpacing(c.places);
    ASSERT_EQ(spacing.has_value(), c.spacing.has_value()) << ::testing::PrintToString(c.places);
    if (spacing) {
      EXPECT_NEAR(*spacing, *c.spacing, 1e-4) << ::testing::PrintToString(c.places);
    }
  }
}

// The screen shows the plot's own value; it is said to four decimals, as 0 where it rounds to
// nothing.
TEST(CurveTrace, SpokenValuesRoundToFourDecimals) {
  struct Case {
    float value;
    const char* said;
  };
  for (const Case c :
       {Case{0.5000001F, "0.5"}, Case{6.89972E-07F, "0"}, Case{-3.44986E-07F, "0"}, Case{0, "0"}, Case{2, "2"},
        Case{-0.25F, "-0.25"}, Case{1.931852F, "1.9319"}, Case{-11.43004F, "-11.43"}, Case{0.00005001F, "0.0001"},
        Case{1234567.875F, "1234567.875"}, Case{12345678, "1.234568E+07"}}) {
    EXPECT_EQ(spokenValue(c.value), c.said) << c.value;
  }
  const std::vector<CurveTrace> sine = curvesAfter(kSine);
  const std::vector<CurveTrace> pair = curvesAfter(kPair);
  EXPECT_EQ(spokenTraceLine(sine[0], 0, 180), "Primary at x = 180°: y = 0, zero, maximum");
  EXPECT_EQ(spokenTraceLine(sine[0], 90, 105), "Primary at x = 105°: y = 1.9319");
  EXPECT_EQ(spokenTraceLine(pair[2], -15, 0), "Summation at x = 0°: y = 0.5");
  EXPECT_EQ(traceLine(sine[0], 0, 180), "Primary at x = 180°: y = -3.44986E-07, zero, maximum");
  const std::vector<CurveTrace> one = curvesAfter("{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}");
  EXPECT_EQ(traceLine(one[0], 15, 30), "Primary at x = 30°: y = .5000001");
  EXPECT_EQ(spokenTraceLine(one[0], 15, 30), "Primary at x = 30°: y = 0.5");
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
