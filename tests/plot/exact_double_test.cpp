// The double paths against their long double references: each sample's value, and the rows the
// plot pass draws a sample, a connection bar and a summation dot at. exactness_on_node.sh beside
// this file runs them also against WebAssembly's long double.
#include "plot/exact_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_grapher.h"
#include "plot/curve_evaluation.h"
#include "plot/plot_pass.h"
#include "plot/sample_values.h"
#include "support/graph_area.h"

// Random functions per type and density in each survey; a larger build of this file raises it,
// and the random pairs of the rows' survey with it.
#ifndef PELMORVIAN_EXACT_DOUBLE_FUNCTIONS
#define PELMORVIAN_EXACT_DOUBLE_FUNCTIONS 2
#endif

namespace pelmorvian {
namespace {

GraphArea area() { return testing::startGraphArea(); }

// The vector paths this build and CPU can take; the survey holds each to the reference too.
std::vector<SinePath> vectorPaths() {
  std::vector<SinePath> out;
  for (const SinePath p : {SinePath::kSse2, SinePath::kAvx2, SinePath::kSimd128}) {
    if (sinePathAvailable(p)) out.push_back(p);
  }
  return out;
}

// By memcpy: the web build's standard library has no std::bit_cast.
std::uint32_t bitsOf(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
float fromBits(std::uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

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
    const int magnitude = d.whole(1, 10);  // apart: the order of a product's operands differs between compilers
    const int amplitude = d.whole(0, 1) == 0 ? magnitude : -magnitude;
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
        std::vector<float> xs;
        for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) xs.push_back(x);
        // The whole pass at once on each vector path, as the plot evaluates it.
        std::vector<std::vector<float>> passes;
        for (const SinePath path : vectorPaths()) {
          passes.emplace_back(xs.size());
          evaluateSamples(c, type, dpr, xs, passes.back(), path);
        }
        for (std::size_t k = 0; k < xs.size(); ++k) {
          const float x = xs[k];
          const float reference = evaluateSampleReference(c, type, x, dpr);
          const float fast = evaluateSampleInDouble(c, type, x, dpr);
          ++out.samples;
          if (std::isnan(fast)) ++out.fallbacks;
          bool same = bitsOf(evaluateSample(c, type, x, dpr)) == bitsOf(reference) &&
                      (std::isnan(fast) || bitsOf(fast) == bitsOf(reference));
          for (const std::vector<float>& pass : passes) same = same && bitsOf(pass[k]) == bitsOf(reference);
          if (!same) {
            if (++out.mismatches > 10) continue;  // the count tells the rest
            ADD_FAILURE() << functionTypeName(type) << " amplitude " << f.amplitude << " period " << f.period
                          << " hShift " << f.hShift << " vShift " << f.vShift << " at x " << x << ": reference "
                          << reference << ", double " << fast;
          }
        }
      }
    }
  }
  std::printf("%s functions (and on %zu vector paths): %lld samples, %lld mismatches, %lld fallbacks (%.4f %%)\n",
              kindName(kind), vectorPaths().size(), out.samples, out.mismatches, out.fallbacks,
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

// Whether long double carries more than x86-64's 64 bits, as WebAssembly's 113 do.
constexpr bool kWideReference = std::numeric_limits<long double>::digits > 64;

// θ = -90 ± 2^-57 is no odd multiple of 90, but a 64-bit reference's θ - 90 rounds to -180 (a tie,
// to even), so it reports a pole there; at 90 + 2^-57 the difference is exact and it does not.
// A wider reference holds θ - 90 exactly and reports neither.
TEST(ExactDoubleTest, FollowsTheReferenceWhereItsSecantTestRoundsOntoAPole) {
  for (const float shift : {0x1p-57f, -0x1p-57f}) {
    const CurveCoefficients c = makeCurveCoefficients({FunctionType::kSec, 1, 360, shift, 0}, area());
    const bool pole = !kWideReference;
    EXPECT_EQ(evaluateSampleReference(c, FunctionType::kSec, -90, degreesPerRadian()) == kPoleValue, pole) << shift;
    EXPECT_EQ(evaluateSample(c, FunctionType::kSec, -90, degreesPerRadian()) == kPoleValue, pole) << shift;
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
                      // 1 - |sin| = 2e-12: a 64-bit reference's own error is a sizeable part of a single's step there.
                      EdgeCase{"SineTouchingTheAxis", {kSin, 1, 360, 0, 1}, -90.0001f, kWideReference},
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

// Rows: the double results of one pair (p, s), primary and secondary, each against its reference.
struct RowSurvey {
  long long pairs = 0;
  long long mismatches = 0;
  long long dotFallbacks = 0;  // of visible samples
  long long barFallbacks = 0;
  long long sumFallbacks = 0;
};

// Adds the pair's comparison; a mismatch is reported with the pair.
void compareRows(const GraphArea& a, float p, float s, RowSurvey& out) {
  ++out.pairs;
  bool same = true;
  for (const float v : {p, s}) {
    const double y = screenY(v, a);
    if (std::isnan(y)) {
      if (isVisible(v, a)) ++out.dotFallbacks;
    } else {
      same = same && static_cast<long double>(y) == screenYReference(v, a);
    }
  }
  const BarRows<double> bar = connectionBarInDouble(a, p, s);
  const BarRows<long double> barReference = connectionBarReference(a, p, s);
  if (std::isnan(bar.from) || std::isnan(bar.to)) {
    same = same && std::isnan(bar.from) && std::isnan(bar.to);
    ++out.barFallbacks;
  } else {
    same = same && static_cast<long double>(bar.from) == barReference.from &&
           static_cast<long double>(bar.to) == barReference.to;
  }
  const float sum = summationRowInDouble(a, p, s);
  if (std::isnan(sum)) {
    ++out.sumFallbacks;
  } else {
    same = same && bitsOf(sum) == bitsOf(summationRowReference(a, p, s));
  }
  if (same || ++out.mismatches > 10) return;
  std::ostringstream text;
  text.precision(9);
  text << "primary " << p << ", secondary " << s << " in the area from " << a.top << " to " << a.bottom << " about "
       << a.centreY;
  ADD_FAILURE() << text.str();
}

void printRows(const char* what, const RowSurvey& r) {
  std::printf("%s: %lld pairs, %lld mismatches, fallbacks: %lld dots, %lld bars, %lld summation dots\n", what, r.pairs,
              r.mismatches, r.dotFallbacks, r.barFallbacks, r.sumFallbacks);
}

// Pairs as the plot makes them: the primary's stored samples and the secondary's, at every density.
RowSurvey surveyGridRows(Kind kind, std::uint64_t seed, int functions) {
  const GraphArea a = area();
  const float dpr = degreesPerRadian();
  Draw d(seed);
  RowSurvey out;
  for (int step = 1; step <= 20; ++step) {
    const SampleGrid grid = makeSampleGrid(0.5f * static_cast<float>(step), a);
    for (int n = 0; n < functions; ++n) {
      const FunctionSlot f = drawFunction(d, kind, kTypes[d.whole(0, 5)]);
      const FunctionSlot g = drawFunction(d, kind, kTypes[d.whole(0, 5)]);
      const CurveCoefficients cf = makeCurveCoefficients(f, a);
      const CurveCoefficients cg = makeCurveCoefficients(g, a);
      for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) {
        compareRows(a, evaluateSample(cf, f.type, x, dpr), evaluateSample(cg, g.type, x, dpr), out);
      }
    }
  }
  printRows(kindName(kind), out);
  return out;
}

struct GridRowCase {
  Kind kind;
  std::uint64_t seed;
  long long fallbacksPerMillion;  // of each kind, at most
};

void PrintTo(const GridRowCase& c, std::ostream* os) { *os << kindName(c.kind); }

class GridRowsTest : public ::testing::TestWithParam<GridRowCase> {};

TEST_P(GridRowsTest, MatchTheReference) {
  const GridRowCase& c = GetParam();
  const RowSurvey r = surveyGridRows(c.kind, c.seed, PELMORVIAN_EXACT_DOUBLE_FUNCTIONS);
  EXPECT_EQ(r.mismatches, 0);
  for (const long long fallbacks : {r.dotFallbacks, r.barFallbacks, r.sumFallbacks}) {
    EXPECT_LE(fallbacks * 1000000, c.fallbacksPerMillion * r.pairs) << fallbacks << " of " << r.pairs;
  }
}

// Extreme parameters fall back for their tiny visible values, their huge ones whose differences
// cancel, and their NaNs.
INSTANTIATE_TEST_SUITE_P(Functions, GridRowsTest,
                         ::testing::Values(GridRowCase{Kind::kTextbook, 31, 10}, GridRowCase{Kind::kModerate, 37, 100},
                                           GridRowCase{Kind::kExtreme, 41, 500000}),
                         [](const ::testing::TestParamInfo<GridRowCase>& p) { return kindName(p.param.kind); });

// Singles from every range the rows treat apart: ties, the centre, the clamps at the graph's
// top and bottom, tiny and subnormal, huge, any bit pattern (NaN and infinities among them).
class Singles {
 public:
  explicit Singles(std::uint64_t seed) : rng_(seed) {}

  float next(const GraphArea& a) {
    switch (pick(8)) {
      case 0:
        return fromBits(static_cast<std::uint32_t>(rng_()));
      case 1:
        return static_cast<float>(static_cast<double>(rng_() >> 11) * 0x1p-53 * 800 - 400);
      case 2:  // a row some ulps from a tie
        return nudged(a.centreY - (static_cast<float>(pick(400)) - 20.5f));
      case 3:  // a bar's end some ulps from a clamp
        return nudged(a.centreY - (pick(2) ? a.top - 1 : a.bottom + 1));
      case 4: {  // beside the centre: a row near 0
        const float centre = nudged(a.centreY);
        return centre + tiny();
      }
      case 5:
        return tiny();
      case 6:
        return huge();
      default:
        return kSpecial[pick(std::size(kSpecial))];
    }
  }

  // Areas as start-up makes them, and any other: small, tiny and huge edges and centres.
  GraphArea area() {
    if (pick(2)) return testing::startGraphArea();
    GraphArea a;
    a.top = pick(2) ? static_cast<float>(pick(400)) - 20 : next(a);
    a.bottom = pick(2) ? a.top + static_cast<float>(pick(400)) : next(a);
    a.centreY = pick(2) ? (a.top + a.bottom) / 2 : next(a);
    return a;
  }

  int pick(std::size_t n) { return static_cast<int>(rng_() % n); }

 private:
  static constexpr float kSpecial[] = {0.0f,
                                       -0.0f,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       kPoleValue,
                                       179.5f,
                                       -179.5f,
                                       180.5f,
                                       -178.5f,
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::denorm_min(),
                                       -std::numeric_limits<float>::min(),
                                       0x1p52f,
                                       -0x1p52f,
                                       0x1p-29f,
                                       -0x1.fffffep-30f,
                                       1e-30f,
                                       -1e-30f};

  // Each draw in a statement of its own: the order of a call's arguments differs between compilers.
  float scaled(int exponent) {
    const float sign = pick(2) ? 1.0f : -1.0f;
    const float significand = 1 + static_cast<float>(rng_() >> 40) * 0x1p-24f;
    return sign * std::ldexp(significand, exponent);
  }
  float tiny() { return scaled(-pick(150)); }
  float huge() { return scaled(20 + pick(108)); }
  float nudged(float v) {
    for (int n = pick(5); n > 0; --n) v = std::nextafter(v, pick(2) ? 1e9f : -1e9f);
    return v;
  }

  std::mt19937_64 rng_;
};

TEST(RowsTest, RandomPairsMatchTheReference) {
  Singles singles(20240612);
  RowSurvey r;
  const long long pairs = 500000LL * PELMORVIAN_EXACT_DOUBLE_FUNCTIONS;
  for (long long n = 0; n < pairs; ++n) {
    const GraphArea a = singles.area();
    const float p = singles.next(a);
    compareRows(a, p, singles.pick(8) ? singles.next(a) : p, r);
  }
  printRows("random pairs", r);
  EXPECT_EQ(r.mismatches, 0);
}

struct RowCase {
  const char* name;
  float p, s;
  bool dot, bar, sum;  // whether double settles the secondary's dot, the bar, the summation dot
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowEdgeTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowEdgeTest, GivesTheReferenceRows) {
  const RowCase& c = GetParam();
  const GraphArea a = area();
  RowSurvey r;
  compareRows(a, c.p, c.s, r);
  EXPECT_EQ(r.mismatches, 0);
  EXPECT_EQ(!std::isnan(screenY(c.s, a)), c.dot);
  EXPECT_EQ(r.barFallbacks == 0, c.bar);
  EXPECT_EQ(r.sumFallbacks == 0, c.sum);
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const RowCase kRowCases[] = {
    {"Ordinary", 0, 44.875f, true, true, true},
    {"OnATie", 0, 1, true, true, true},  // rows 179.5 and 178.5
    {"BesideATie", 1, 0x1.000002p1f, true, true, true},
    // 179.5 - 1e-30: the reference holds it as 179.5 on x86-64 (a tie, to 180) and
    // below on WebAssembly (179); double cannot tell them apart.
    {"TinyBelowATie", 0, 1e-30f, false, true, true},
    {"SubnormalBelowATie", 0, kTiny, false, true, true},
    {"ZeroOfEitherSign", -0.0f, 0, true, true, true},
    {"AtTheCentre", 179.5f, -179.5f, true, true, true},
    // Rows of the primary an ulp past -1 and 358, where the bar's end clamps to the top and the bottom.
    {"JustPastTheTopClamp", std::nextafter(180.5f, 1e9f), 0, true, true, true},
    {"AtTheTopClamp", 180.5f, 0, true, true, true},
    {"JustPastTheBottomClamp", std::nextafter(-178.5f, -1e9f), 0, true, true, true},
    {"AtTheBottomClamp", -178.5f, 0, true, true, true},
    {"APoleAndACurve", kPoleValue, 44.875f, true, true, true},
    {"HugeButExact", 0x1p40f, -0x1p40f, true, true, true},
    {"EndsClampedFrom2To52", 0x1p60f, 0x1p61f, false, true, true},
    // The rounded differences cancel: the reference's own errors decide.
    {"HugeAndCancelling", 0x1p60f, -0x1p60f, false, true, false},
    {"Largest", kHuge, -kHuge, false, true, false},
    {"Infinities", -kInfinity, kInfinity, false, true, false},
    {"NaNPrimary", kNaN, 0, true, false, false},
    {"NaNSecondary", 0, kNaN, false, true, false}};

INSTANTIATE_TEST_SUITE_P(Cases, RowEdgeTest, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pelmorvian
