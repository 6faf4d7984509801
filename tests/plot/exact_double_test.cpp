// The double-precision evaluation against the long double reference, sample by sample.
#include "plot/exact_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "core/run_grapher.h"
#include "plot/curve_evaluation.h"
#include "support/graph_area.h"

// Random functions per type and density in each survey; a larger build of this file raises it.
#ifndef PELMORVIAN_EXACT_DOUBLE_FUNCTIONS
#define PELMORVIAN_EXACT_DOUBLE_FUNCTIONS 2
#endif

namespace pelmorvian {
namespace {

GraphArea area() { return testing::startGraphArea(); }

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

constexpr FunctionType kTypes[] = {FunctionType::kSin, FunctionType::kCos, FunctionType::kTan,
                                   FunctionType::kCsc, FunctionType::kSec, FunctionType::kCot};

// Parameters drawn from a fixed-seed generator, mapped by hand so every standard library draws the same.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}

  int whole(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1)); }
  // Log-uniform magnitude between 10^lo and 10^hi, either sign.
  float magnitude(double lo, double hi) {
    const double unit = static_cast<double>(rng_() >> 11) * 0x1p-53;
    const auto v = static_cast<float>(std::pow(10.0, lo + (hi - lo) * unit));
    return rng_() % 2 == 0 ? v : -v;
  }
  // A whole number or a real from 1e-3 to 1e3, and with `extreme` also from 1e-38 to 1e38.
  float any(int wholeLimit, bool extreme) {
    switch (rng_() % (extreme ? 3 : 2)) {
      case 0:
        return static_cast<float>(whole(-wholeLimit, wholeLimit));
      case 1:
        return magnitude(-3, 3);
      default:
        return magnitude(-38, 38);
    }
  }

 private:
  std::mt19937_64 rng_;
};

// Textbook: whole numbers. Moderate: whole or from 1e-3 to 1e3. Extreme: also from 1e-38 to 1e38.
enum class Kind { kTextbook, kModerate, kExtreme };

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::kTextbook:
      return "textbook";
    case Kind::kModerate:
      return "moderate";
    case Kind::kExtreme:
      return "extreme";
  }
  return "";
}

FunctionSlot drawFunction(Draw& d, Kind kind, FunctionType type) {
  if (kind == Kind::kTextbook) {
    const int amplitude = d.whole(1, 10) * (d.whole(0, 1) == 0 ? 1 : -1);
    return {type, static_cast<float>(amplitude), static_cast<float>(d.whole(1, 1440)),
            static_cast<float>(d.whole(-720, 720)), static_cast<float>(d.whole(-5, 5))};
  }
  // As the dialogs accept: an amplitude other than 0, a period above 0.
  const bool extreme = kind == Kind::kExtreme;
  float amplitude = 0;
  while (amplitude == 0) amplitude = d.any(10, extreme);
  float period = 0;
  while (period == 0) period = std::fabs(d.any(1440, extreme));
  return {type, amplitude, period, d.any(720, extreme), d.any(5, extreme)};
}

struct Survey {
  long long samples = 0;
  long long mismatches = 0;
  long long fallbacks = 0;
};

// Every sample of the grid at every density from 0.5 to 10, for `functions` functions of each type.
Survey survey(Kind kind, std::uint64_t seed, int functions) {
  const GraphArea a = area();
  const float dpr = degreesPerRadian();
  Draw d(seed);
  Survey out;
  for (int step = 1; step <= 20; ++step) {
    const SampleGrid grid = makeSampleGrid(0.5f * static_cast<float>(step), a);
    for (const FunctionType type : kTypes) {
      for (int n = 0; n < functions; ++n) {
        const FunctionSlot f = drawFunction(d, kind, type);
        const CurveCoefficients c = makeCurveCoefficients(f, a);
        for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) {
          const float reference = evaluateSampleReference(c, type, x, dpr);
          const float fast = evaluateSampleInDouble(c, type, x, dpr);
          ++out.samples;
          if (std::isnan(fast)) ++out.fallbacks;
          if (bitsOf(evaluateSample(c, type, x, dpr)) != bitsOf(reference) ||
              (!std::isnan(fast) && bitsOf(fast) != bitsOf(reference))) {
            if (++out.mismatches > 10) continue;  // the count tells the rest
            ADD_FAILURE() << functionTypeName(type) << " amplitude " << f.amplitude << " period " << f.period
                          << " hShift " << f.hShift << " vShift " << f.vShift << " at x " << x << ": reference "
                          << reference << ", double " << fast;
          }
        }
      }
    }
  }
  std::printf("%s functions: %lld samples, %lld mismatches, %lld fallbacks (%.4f %%)\n", kindName(kind), out.samples,
              out.mismatches, out.fallbacks,
              100.0 * static_cast<double>(out.fallbacks) / static_cast<double>(out.samples));
  return out;
}

// The fallbacks' share is held too, or a bound that always fails would pass for equality.
struct SurveyCase {
  Kind kind;
  std::uint64_t seed;
  long long fallbacksPerMillion;  // at most
};

void PrintTo(const SurveyCase& c, std::ostream* os) { *os << kindName(c.kind); }

class ExactDoubleSurveyTest : public ::testing::TestWithParam<SurveyCase> {};

TEST_P(ExactDoubleSurveyTest, MatchesTheReferenceBitForBit) {
  const SurveyCase& c = GetParam();
  const Survey s = survey(c.kind, c.seed, PELMORVIAN_EXACT_DOUBLE_FUNCTIONS);
  EXPECT_EQ(s.mismatches, 0);
  EXPECT_LE(s.fallbacks * 1000000, c.fallbacksPerMillion * s.samples) << s.fallbacks << " of " << s.samples;
}

// Extreme parameters put nearly all their fallbacks beyond |θ| = 2^36, where a double's θ cannot
// carry the reference's 64 bits, or on coefficients beyond the range of a single.
INSTANTIATE_TEST_SUITE_P(Functions, ExactDoubleSurveyTest,
                         ::testing::Values(SurveyCase{Kind::kTextbook, 20240611, 10},
                                           SurveyCase{Kind::kModerate, 7177, 100},
                                           SurveyCase{Kind::kExtreme, 4099, 350000}),
                         [](const ::testing::TestParamInfo<SurveyCase>& p) { return kindName(p.param.kind); });

// θ = -90 ± 2^-57 is no odd multiple of 90, but the reference's θ - 90 rounds to -180 (a tie, to
// even), so it reports a pole there; at 90 + 2^-57 the difference is exact and it does not.
TEST(ExactDoubleTest, FollowsTheReferenceWhereItsSecantTestRoundsOntoAPole) {
  for (const float shift : {0x1p-57f, -0x1p-57f}) {
    const CurveCoefficients c = makeCurveCoefficients({FunctionType::kSec, 1, 360, shift, 0}, area());
    EXPECT_EQ(evaluateSampleReference(c, FunctionType::kSec, -90, degreesPerRadian()), kPoleValue) << shift;
    EXPECT_EQ(evaluateSample(c, FunctionType::kSec, -90, degreesPerRadian()), kPoleValue) << shift;
    EXPECT_NE(evaluateSample(c, FunctionType::kSec, 90, degreesPerRadian()), kPoleValue) << shift;
  }
}

struct EdgeCase {
  const char* name;
  FunctionSlot slot;
  float x;
  bool takesDouble;  // whether the double path settles the sample itself
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class ExactDoubleEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ExactDoubleEdgeTest, GivesTheReferenceBits) {
  const EdgeCase& e = GetParam();
  const CurveCoefficients c = makeCurveCoefficients(e.slot, area());
  const float reference = evaluateSampleReference(c, e.slot.type, e.x, degreesPerRadian());
  const float fast = evaluateSampleInDouble(c, e.slot.type, e.x, degreesPerRadian());
  EXPECT_EQ(bitsOf(evaluateSample(c, e.slot.type, e.x, degreesPerRadian())), bitsOf(reference)) << reference;
  if (!std::isnan(fast)) {
    EXPECT_EQ(bitsOf(fast), bitsOf(reference)) << fast << " against " << reference;
  }
  EXPECT_EQ(!std::isnan(fast), e.takesDouble);
}

constexpr float kHuge = 3e38f;
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
constexpr auto kSin = FunctionType::kSin;
constexpr auto kCos = FunctionType::kCos;
constexpr auto kTan = FunctionType::kTan;
constexpr auto kCsc = FunctionType::kCsc;
constexpr auto kSec = FunctionType::kSec;
constexpr auto kCot = FunctionType::kCot;

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactDoubleEdgeTest,
    ::testing::Values(EdgeCase{"SineAtItsPeak", {kSin, 1, 360, 0, 0}, 90, true},
                      EdgeCase{"SineAtZeroIsTheOffset", {kSin, 1, 360, 0, 2}, 0, true},
                      EdgeCase{"NegativeZeroAngleAndOffset", {kSin, 1, 360, -0.0f, -0.0f}, -0.0f, true},
                      EdgeCase{"CosineAtZeroCancelsTheOffset", {kCos, 1, 360, 0, -1}, 0, true},
                      EdgeCase{"CosineAtZeroWithATinyOffset", {kCos, 1, 360, 0, 1e-20f}, 0, true},
                      EdgeCase{"SineNearTheAxis", {kSin, 1, 360, 0, 1}, -90.1f, true},
                      // 1 - |sin| = 2e-12: the reference's own error is a sizeable part of a single's step there.
                      EdgeCase{"SineTouchingTheAxis", {kSin, 1, 360, 0, 1}, -90.0001f, false},
                      EdgeCase{"CosecantPoleAtZero", {kCsc, 1, 360, 0, 0}, 0, true},
                      EdgeCase{"CosecantPoleAt180", {kCsc, 1, 360, 0, 0}, 180, true},
                      EdgeCase{"ShiftedCosecantPole", {kCsc, 1, 180, 30, 0}, 75, true},
                      EdgeCase{"SecantPoleAt90", {kSec, 1, 360, 0, 0}, 90, true},
                      EdgeCase{"SecantPoleAtMinus270", {kSec, 1, 360, 0, 0}, -270, true},
                      EdgeCase{"CotangentPoleAtMinus720", {kCot, 1, 360, 0, 0}, -720, true},
                      EdgeCase{"CotangentBesideItsPole", {kCot, 1, 360, 0, 0}, 180.00002f, true},
                      EdgeCase{"SecantWhereTheReferenceRoundsOntoAPole", {kSec, 1, 360, 0x1p-57f, 0}, -90, false},
                      EdgeCase{"SecantJustOffAPole", {kSec, 1, 360, 0x1p-40f, 0}, 90, true},
                      EdgeCase{"TangentAtItsPole", {kTan, 1, 360, 0, 0}, 90, true},
                      EdgeCase{"HugeShiftIsLeftToTheReference", {kSin, 1, 360, 1e30f, 0}, 0, false},
                      EdgeCase{"AmplitudeBeyondASingle", {kSin, kHuge, 360, 0, 0}, 90, false},
                      EdgeCase{"OffsetBeyondASingle", {kTan, 1, 1, 0, kHuge}, 0.5f, false},
                      EdgeCase{"InfiniteAngleFactor", {kCos, 1, kTiny, 0, 0}, 5, false},
                      EdgeCase{"TinyPeriod", {kSin, 1, 1e-30f, 0, 0}, 1, false},
                      EdgeCase{"TinyValues", {kSin, 1e-38f, 360, 0, 1e-38f}, 33, true},
                      EdgeCase{"AmplitudeZero", {kCos, 0, 360, 0, 1}, 10, true},
                      EdgeCase{"NoFunction", {FunctionType::kNone, 1, 360, 0, 0}, 10, false}),
    [](const ::testing::TestParamInfo<EdgeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pelmorvian
