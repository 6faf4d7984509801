// Curve evaluation: the sample grid, coefficients, values, poles and visibility.
#include "plot/curve_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "core/run_grapher.h"
#include "support/graph_area.h"
#include "support/session.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

GraphArea area() { return testing::startGraphArea(); }

TEST(CurveEvaluationTest, DegreesPerRadianIsOneUlpBelowTheNearestSingle) {
  // Compared without tolerance, since the test is about the last bit of the constant.
  EXPECT_EQ(degreesPerRadian(), 57.2957763671875f);
  // nextafter moves up by a single representable value, so equality shows that the constant is
  // exactly one step below 180/π rounded to a float.
  EXPECT_EQ(std::nextafter(degreesPerRadian(), 100.0f), static_cast<float>(180 / M_PI));
}

struct GridCase {
  float density;
  // Counts the sample at -720 as well: density 1 has 1440 steps and so 1441 samples.
  int samples;
};

void PrintTo(const GridCase& c, std::ostream* os) {
  *os << "{density " << testing::numberText(c.density) << ", " << c.samples << " samples}";
}

std::string words(const GridCase& c) { return "density " + testing::numberWords(c.density); }

class SampleGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(SampleGridTest, HasTheSamplesThatSingleSumsGive) {
  const GridCase c = GetParam();
  const SampleGrid g = makeSampleGrid(c.density, area());
  EXPECT_EQ(g.firstX, -720);
  EXPECT_EQ(g.lastX, 720);
  EXPECT_EQ(g.firstPixelX, 81);
  // The division is done in long double and rounded to a float once; another rounding on the way
  // could give a different step.
  EXPECT_EQ(g.xStep, static_cast<float>(1.0L / c.density));
  int n = 0;
  float lastColumn = 0;
  // Walks the grid by repeated float addition, so rounding errors build up. Computing x from an
  // index would hide the drift that decides whether the last sample still falls within 720.
  float px = g.firstPixelX;
  for (float x = g.firstX; x <= g.lastX; x += g.xStep) {
    // Saved before px moves on, so after the loop it belongs to the last sample in range and not
    // to the one beyond it.
    lastColumn = px;
    px += g.pixelStep;
    ++n;
  }
  EXPECT_EQ(n, c.samples);
  EXPECT_EQ(sampleCount(g), c.samples);
  // The number of steps is one less than the samples; density 10 gives the largest, 10 × 1440.
  EXPECT_LE(n - 1, 14400);
  EXPECT_GE(lastColumn, 638.75f);
  EXPECT_LE(lastColumn, 639.1f);
  // The drift in the column must stay small enough for the last sample to round to 639.
  EXPECT_EQ(std::nearbyint(lastColumn), 639);
}

// The densities from 0.5 to 10 in steps of 0.5. Without drift the count would be 1440 × density +
// 1, as for 3, which gives 4321. At 1.5 the sum passes 720 at the last step, so there are 2160
// samples and not 2161.
const GridCase kGridCases[] = {GridCase{0.5f, 721},   GridCase{1, 1441},  GridCase{1.5f, 2160},  GridCase{2, 2881},
                               GridCase{2.5f, 3600},  GridCase{3, 4321},  GridCase{3.5f, 5041},  GridCase{4, 5761},
                               GridCase{4.5f, 6480},  GridCase{5, 7200},  GridCase{5.5f, 7920},  GridCase{6, 8640},
                               GridCase{6.5f, 9360},  GridCase{7, 10080}, GridCase{7.5f, 10800}, GridCase{8, 11521},
                               GridCase{8.5f, 12240}, GridCase{9, 12961}, GridCase{9.5f, 13680}, GridCase{10, 14401}};

INSTANTIATE_TEST_SUITE_P(AllDensities, SampleGridTest, ::testing::ValuesIn(kGridCases),
                         testing::namedBy(kGridCases, words));

TEST(SampleGridTest, EndsWhereTheWorkedExamplesSay) {
  // The columns 81 to 639 span 558 pixels for 1440 degrees, which is 0.3875 a degree. Density 0.5
  // steps two degrees at a time and so doubles it.
  EXPECT_EQ(makeSampleGrid(1, area()).pixelStep, 0.387499988f);
  EXPECT_EQ(makeSampleGrid(0.5f, area()).pixelStep, 0.775f);
  // Returns x and column of the last sample in range, using the same additions as the sample count
  // test.
  const auto last = [](float density) {
    const SampleGrid g = makeSampleGrid(density, area());
    float lastX = 0, lastPx = 0, px = g.firstPixelX;
    for (float x = g.firstX; x <= g.lastX; x += g.xStep, px += g.pixelStep) {
      lastX = x;
      lastPx = px;
    }
    return std::make_pair(lastX, lastPx);
  };
  // One step of about 0.667 short of 720, because the following sample falls just beyond it.
  EXPECT_NEAR(last(1.5f).first, 719.34f, 0.005f);
  EXPECT_NEAR(last(10).first, 719.943f, 0.0005f);
  EXPECT_NEAR(last(10).second, 639.096f, 0.0005f);
  EXPECT_NEAR(last(1).second, 639.01f, 0.005f);
  // Steps of 1 and 2 are whole numbers, so these sums have no rounding error and reach 720
  // exactly.
  EXPECT_EQ(last(1).first, 720);
  EXPECT_EQ(last(0.5f).first, 720);
}

TEST(CurveCoefficientsTest, AreThePartsInPixels) {
  // One unit is 44.875 pixels, so amplitude 2 becomes 89.75 and shift -1.5 becomes -67.3125. The
  // angle factor is 360 / 180 = 2, and the horizontal shift stays in degrees.
  const CurveCoefficients c = makeCurveCoefficients({FunctionType::kSin, 2, 180, 30, -1.5f}, area());
  EXPECT_EQ(c.angleFactor, 2);
  EXPECT_EQ(c.amplitudePixels, 89.75f);
  EXPECT_EQ(c.offsetPixels, -67.3125f);
  EXPECT_EQ(c.hShift, 30);
}

struct ValueCase {
  const char* type;
  float amplitude, period, hShift, vShift, x;
  float expected;  // NaN: not visible, whatever it is
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  using testing::numberText;
  *os << "{" << c.type << " amplitude " << numberText(c.amplitude) << ", period " << numberText(c.period) << ", shifts "
      << numberText(c.hShift) << "," << numberText(c.vShift) << " at x = " << numberText(c.x) << ": "
      << (std::isnan(c.expected) ? "not visible" : numberText(c.expected)) << "}";
}

std::string words(const ValueCase& c) {
  using testing::numberWords;
  return std::string(c.type) + " " + numberWords(c.amplitude) + " " + numberWords(c.period) + " " +
         numberWords(c.hShift) + " " + numberWords(c.vShift) + " at " + numberWords(c.x);
}

class EvaluateSampleTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(EvaluateSampleTest, GivesTheOffsetAboveTheAxis) {
  const ValueCase c = GetParam();
  const GraphArea a = area();
  const float s =
      evaluateSample(makeCurveCoefficients({testing::typeNamed(c.type), c.amplitude, c.period, c.hShift, c.vShift}, a),
                     testing::typeNamed(c.type), c.x, degreesPerRadian());
  // NaN is not equal even to itself, so it cannot be compared with EXPECT_EQ. It selects this
  // branch, where only visibility is checked.
  if (std::isnan(c.expected)) {
    EXPECT_FALSE(isVisible(s, a)) << c.type << " at " << c.x << " gave " << s;
  } else {
    EXPECT_EQ(s, c.expected) << c.type << " at " << c.x;
    // 359 is the value given at a pole. It is outside the visible range, so it needs its own
    // exception here.
    EXPECT_TRUE(isVisible(s, a) || s == 359);
  }
}

constexpr float kHidden = std::numeric_limits<float>::quiet_NaN();

// With 44.875 pixels a unit, a shift of 4 is 179.5, just on the edge. Adding the sine's peak at 90
// makes five units, 224.375, which is hidden. The tangent has no special pole value: at 90 it is
// just too large to be seen.
const ValueCase kValueCases[] = {
    ValueCase{"SIN", 1, 360, 0, 0, 90, 44.875f}, ValueCase{"SIN", 1, 360, 0, 0, 0, 0},
    ValueCase{"SIN", 1, 360, 0, 0, -90, -44.875f}, ValueCase{"COS", 1, 360, 0, 0, 0, 44.875f},
    ValueCase{"CSC", 1, 360, 0, 0, 0, 359}, ValueCase{"CSC", 1, 360, 0, 0, 180, 359},
    ValueCase{"CSC", 1, 360, 0, 0, -180, 359}, ValueCase{"CSC", 1, 360, 0, 0, 360, 359},
    ValueCase{"CSC", 1, 360, 0, 0, -720, 359}, ValueCase{"CSC", 1, 360, 0, 0, 90, 44.875f},
    ValueCase{"SEC", 1, 360, 0, 0, 0, 44.875f}, ValueCase{"SEC", 1, 360, 0, 0, 90, 359},
    ValueCase{"SEC", 1, 360, 0, 0, -90, 359}, ValueCase{"SEC", 1, 360, 0, 0, 270, 359},
    ValueCase{"COT", 1, 360, 0, 0, 180, 359}, ValueCase{"COT", 1, 360, 0, 0, 0, 359},
    ValueCase{"TAN", 1, 360, 0, 0, 90, kHidden},
    // The vertical shift alone, at the edges of the graph.
    ValueCase{"SIN", 1, 360, 0, 4, 0, 179.5f}, ValueCase{"SIN", 1, 360, 0, -4, 0, -179.5f},
    ValueCase{"SIN", 1, 360, 0, 4, 90, kHidden},
    // The shifted cosecant's poles: 2x + 30 a multiple of 180.
    ValueCase{"CSC", 1, 180, 30, 0, -15, 359}, ValueCase{"CSC", 1, 180, 30, 0, 75, 359},
    ValueCase{"CSC", 1, 180, 30, 0, 165, 359},
    // Beyond the range of a single: held as infinity or NaN, never visible.
    ValueCase{"SIN", 3e38f, 360, 0, 0, 90, kHidden}, ValueCase{"SIN", 3e38f, 360, 0, 0, 0, kHidden},
    ValueCase{"SIN", 1, 360, 1e30f, 1e30f, 0, kHidden}, ValueCase{"CSC", 3e38f, 360, 0, 0, 1e-3f, kHidden},
    ValueCase{"SEC", -3e38f, 1e-30f, 1e30f, -1e30f, 5, kHidden},
    ValueCase{"COT", 3e38f, std::numeric_limits<float>::denorm_min(), 0, 0, 0, kHidden},
    ValueCase{"TAN", 3e38f, 1e-30f, -1e30f, 3e38f, 720, kHidden}};

INSTANTIATE_TEST_SUITE_P(WorkedValues, EvaluateSampleTest, ::testing::ValuesIn(kValueCases),
                         testing::namedBy(kValueCases, words));

TEST(EvaluateSampleTest, TinyPeriodsAndHugeShiftsStayWithinTheAmplitude) {
  const GraphArea a = area();
  const CurveCoefficients tiny = makeCurveCoefficients({FunctionType::kSin, 1, 1e-30f, 0, 0}, a);
  const CurveCoefficients shifted = makeCurveCoefficients({FunctionType::kCos, 2, 360, 1e30f, 0}, a);
  const SampleGrid g = makeSampleGrid(10, a);
  for (float x = g.firstX; x <= g.lastX; x += g.xStep) {
    // The angle is enormous but finite, so sine and cosine stay between -1 and 1. A NaN would fail
    // too, as comparing it is false. ASSERT stops at the first bad sample, where EXPECT could
    // report thousands.
    ASSERT_LE(std::fabs(evaluateSample(tiny, FunctionType::kSin, x, degreesPerRadian())), 44.875f) << x;
    ASSERT_LE(std::fabs(evaluateSample(shifted, FunctionType::kCos, x, degreesPerRadian())), 89.75f) << x;
  }
  // A tolerance is needed here because the tangent of a rounded angle need not be exactly 1.
  EXPECT_NEAR(evaluateSample(makeCurveCoefficients({FunctionType::kTan, 1, 360, 0, 0}, a), FunctionType::kTan, 45,
                             degreesPerRadian()),
              44.875f, 1e-5f);
}

TEST(EvaluateSampleTest, ReciprocalPolesFireOnlyWhereThetaIsExact) {
  const GraphArea a = area();
  const float dpr = degreesPerRadian();
  // Walks a whole grid and collects each x whose value is exactly 359, so a value that is merely
  // large does not count.
  const auto poles = [&](const char* type, float period, float hShift, float density) {
    const CurveCoefficients c = makeCurveCoefficients({testing::typeNamed(type), 1, period, hShift, 0}, a);
    const SampleGrid g = makeSampleGrid(density, a);
    std::vector<float> at;
    for (float x = g.firstX; x <= g.lastX; x += g.xStep) {
      if (evaluateSample(c, testing::typeNamed(type), x, dpr) == 359) at.push_back(x);
    }
    return at;
  };
  EXPECT_EQ(poles("CSC", 360, 0, 1), (std::vector<float>{-720, -540, -360, -180, 0, 180, 360, 540, 720}));
  // The odd multiples of 90 from -630 to 630 make eight.
  EXPECT_EQ(poles("SEC", 360, 0, 1).size(), 8u);
  // The poles satisfy 2x + 30 = 180k, so x = 90k - 15. Within the grid k runs from -7 to 8, which
  // gives sixteen.
  EXPECT_EQ(poles("CSC", 180, 30, 1),
            (std::vector<float>{-645, -555, -465, -375, -285, -195, -105, -15, 75, 165, 255, 345, 435, 525, 615, 705}));
  // Inexact positions: only -720 itself.
  EXPECT_EQ(poles("CSC", 360, 0, 1.5f), (std::vector<float>{-720}));
  // The step is 1/3 rounded to a float. Only the starting value is free of rounding error, and the
  // later samples near multiples of 180 do not give 359.
  EXPECT_EQ(poles("COT", 360, 0, 3), (std::vector<float>{-720}));
}

TEST(VisibilityTest, IncludesBothEdgesAndExcludesNonNumbers) {
  const GraphArea a = area();
  EXPECT_TRUE(isVisible(179.5f, a));
  EXPECT_TRUE(isVisible(-179.5f, a));
  // The very next float above the edge is already outside, so the limit has no tolerance.
  EXPECT_FALSE(isVisible(std::nextafter(179.5f, 200.0f), a));
  EXPECT_FALSE(isVisible(359, a));
  // Comparisons with NaN are false, so visibility has to be a test for being inside the range. A
  // test for being outside would let NaN through.
  EXPECT_FALSE(isVisible(std::numeric_limits<float>::quiet_NaN(), a));
  EXPECT_FALSE(isVisible(std::numeric_limits<float>::infinity(), a));
  EXPECT_FALSE(isVisible(-std::numeric_limits<float>::infinity(), a));
  // Screen rows grow downwards from the top, with the axis at 179.5: 179.5 - 44.875 = 134.625, and
  // the lower edge gives 359.
  EXPECT_EQ(screenY(44.875f, a), 134.625L);
  EXPECT_EQ(screenY(-179.5f, a), 359);
}

}  // namespace
}  // namespace pelmorvian
