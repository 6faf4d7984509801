// The vector sine's error bound, recomputed from its coefficients and held against long double over
// the argument ranges it reduces differently; a pass's values on every path against the reference.
#include "plot/sample_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/run_grapher.h"
#include "plot/curve_evaluation.h"
#include "support/graph_area.h"

#ifndef PELMORVIAN_EXACT_DOUBLE_FUNCTIONS
#define PELMORVIAN_EXACT_DOUBLE_FUNCTIONS 2
#endif

namespace pelmorvian {

extern const double kVectorSineTerms[7];
extern const double kVectorCosineTerms[8];

namespace {

constexpr long double kU = 0x1p-53L;

std::vector<SinePath> vectorPaths() {
  std::vector<SinePath> out;
  for (const SinePath p : {SinePath::kSse2, SinePath::kAvx2, SinePath::kSimd128}) {
    if (sinePathAvailable(p)) out.push_back(p);
  }
  return out;
}

// The running error bound of Horner's scheme for c[0] + z (c[1] + z (...)) over |z| <= zMax, in
// units of u: each product and sum rounds once, relative to the magnitude it rounds, z's own
// rounding carried through, and the coefficients' roundings from the exact Taylor terms.
struct Horner {
  long double magnitude;  // of the value
  long double error;      // of the value, in u
};
Horner hornerBound(const double* c, int n, long double zMax, const long double* exactTerms) {
  long double m = std::fabs(c[n - 1]);
  long double e = 0;
  for (int k = n - 2; k >= 0; --k) {
    const long double product = m * zMax;
    const long double sum = std::fabs(c[k]) + product;
    e = zMax * e + product + sum * (1 + kU) + m * zMax;  // the product, the sum, z's rounding
    m = sum;
  }
  long double terms = 0;
  for (int k = n - 1; k >= 0; --k) terms = terms * zMax + std::fabs(c[k] - exactTerms[k]) / kU;
  return {m, e + terms};
}

long double factorial(int n) {
  long double f = 1;
  for (int k = 2; k <= n; ++k) f *= k;
  return f;
}

// The figures of the proof in plot/sample_values.cpp, step 3.
TEST(VectorSineTest, KernelBoundsFollowFromTheCoefficients) {
  const long double tau = 0.785398163397448309616L + 0x1p-32L;
  const long double zMax = tau * tau * (1 + kU);
  long double sineTerms[7];
  long double cosineTerms[8];
  for (int k = 1; k <= 8; ++k) {
    if (k <= 7) sineTerms[k - 1] = (k % 2 ? -1 : 1) / factorial(2 * k + 1);
    cosineTerms[k - 1] = (k % 2 ? -1 : 1) / factorial(2 * k);
  }
  const Horner s = hornerBound(kVectorSineTerms, 7, zMax, sineTerms);
  // y = z S(z) and t + t y: their roundings, the truncation, relative to sin t >= t sin(τ) / τ.
  const long double ySine = zMax * s.magnitude;
  const long double yError = zMax * s.error + 2 * ySine;
  const long double toSine = tau / std::sin(tau);
  const long double sineBound = (yError + ySine + std::pow(tau, 16) / factorial(17) / kU) * toSine + (1 + yError * kU);
  const Horner c = hornerBound(kVectorCosineTerms, 8, zMax, cosineTerms);
  const long double yCosine = zMax * c.magnitude;
  const long double cosineBound =
      (zMax * c.error + 2 * yCosine + std::pow(tau, 18) / factorial(18) / kU) / std::cos(tau) + 1;
  std::printf("kernel bounds: sine %.3Lf u, cosine %.3Lf u\n", sineBound, cosineBound);
  EXPECT_LE(sineBound, 2.13L);
  EXPECT_LE(cosineBound, 2.49L);
  // With the reduction's 2.23 u and 2^-100.9 (step 4), within the constants the proof states.
  EXPECT_LE((cosineBound + 2.23L) * kU, kVectorSineRelative);
  EXPECT_LE((sineBound + 2.23L) * kU, kVectorSineRelative);
}

// Arguments from every range the routine reduces differently: no turn (|r| < π/4), the
// boundaries between quarter turns where q changes, few turns and many up to the limit, tiny
// values and signed zeros.
class Arguments {
 public:
  explicit Arguments(std::uint64_t seed) : rng_(seed) {}
  double next() {
    const double unit = static_cast<double>(rng_() >> 11) * 0x1p-53;
    const double sign = rng_() % 2 ? 1 : -1;
    switch (rng_() % 6) {
      case 0:
        return sign * unit * 0.7853981633974483;
      case 1: {  // beside (2k + 1) π/4, where q flips
        const auto k = static_cast<double>(rng_() % 1024);
        double r = (2 * k + 1) * 0.78539816339744830962;
        for (auto n = rng_() % 64; n > 0; --n) r = std::nextafter(r, rng_() % 2 ? 1e9 : -1e9);
        return sign * r;
      }
      case 2:
        return sign * unit * 64;
      case 3:
        return sign * std::pow(2.0, 19 * unit);
      case 4:
        return sign * std::ldexp(1 + unit, -static_cast<int>(rng_() % 1000));
      default:
        return rng_() % 2 ? 0.0 : -0.0;
    }
  }

 private:
  std::mt19937_64 rng_;
};

TEST(VectorSineTest, StaysWithinItsBoundOverEveryReduction) {
  const long long count = 200000LL * PELMORVIAN_EXACT_DOUBLE_FUNCTIONS;
  for (const SinePath path : vectorPaths()) {
    Arguments args(20270103);
    std::vector<double> r(4096), sines(4096), cosines(4096);
    long double worst = 0;
    long long failures = 0;
    for (long long done = 0; done < count; done += static_cast<long long>(r.size())) {
      for (double& v : r) v = args.next();
      vectorSines(path, r, sines, cosines);
      for (std::size_t k = 0; k < r.size(); ++k) {
        const long double rl = r[k];
        for (const auto& [got, exact] : {std::pair{sines[k], std::sin(rl)}, std::pair{cosines[k], std::cos(rl)}}) {
          // The long double reference errs by a few of its own ulps: 2^-61 |f| covers them.
          const long double error = std::fabs(got - exact);
          const long double allowed = (kVectorSineRelative + 0x1p-61L) * std::fabs(exact) + kVectorSineAbsolute;
          if (std::fabs(exact) > 0x1p-900L) worst = std::max(worst, error / std::fabs(exact) / kU / 2);
          if (!(error <= allowed) && ++failures <= 10) {
            ADD_FAILURE() << sinePathName(path) << ": r " << r[k] << " gives " << got << " for " << exact;
          }
        }
      }
    }
    std::printf("%s vector sine: %lld arguments, worst %.3Lf ulp\n", sinePathName(path), count, worst);
    EXPECT_EQ(failures, 0);
  }
}

TEST(VectorSineTest, ZerosAreExact) {
  for (const SinePath path : vectorPaths()) {
    const std::vector<double> r = {0.0, -0.0, 0.0, -0.0};
    std::vector<double> sines(4), cosines(4);
    vectorSines(path, r, sines, cosines);
    for (std::size_t k = 0; k < r.size(); ++k) {
      EXPECT_EQ(sines[k], 0.0);
      EXPECT_EQ(std::signbit(sines[k]), std::signbit(r[k])) << sinePathName(path);
      EXPECT_EQ(cosines[k], 1.0);
    }
  }
}

// The plot's tests run once on the widest path and once forced onto the scalar one.
TEST(SinePathTest, TheSwitchForcesTheScalarPath) {
  const char* forced = std::getenv("PELMORVIAN_SCALAR_SINES");
  const bool scalar = forced && *forced && std::string(forced) != "0";
  std::printf("the plot's sines: %s\n", sinePathName(sinePath()));
  if (scalar || vectorPaths().empty()) {
    EXPECT_EQ(sinePath(), SinePath::kScalar);
  } else {
    EXPECT_EQ(sinePath(), vectorPaths().back() == SinePath::kAvx2 ? SinePath::kAvx2 : vectorPaths().front());
  }
}

std::uint32_t bitsOf(float f) {
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Periods that put a grid's largest |r| anywhere from no turn to beyond the limit, with shifts
// that move the poles off the whole degrees.
TEST(SampleValuesTest, EveryPathGivesTheReferenceOverEveryReduction) {
  const GraphArea a = testing::startGraphArea();
  const float dpr = degreesPerRadian();
  std::mt19937_64 rng(77);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  long long samples = 0;
  long long mismatches = 0;
  const int functions = 10 * PELMORVIAN_EXACT_DOUBLE_FUNCTIONS;
  for (const FunctionType type : {FunctionType::kSin, FunctionType::kCos, FunctionType::kCsc, FunctionType::kSec,
                                  FunctionType::kTan, FunctionType::kCot}) {
    for (int n = 0; n < functions; ++n) {
      const double largest = std::pow(2.0, -4 + 25 * unit());  // radians at x = 720
      const auto period = static_cast<float>(360.0 * 720 / (57.29577951308232 * largest));
      const float hShift = rng() % 2 ? 0.0f : static_cast<float>(unit() * 1440 - 720);
      const FunctionSlot f{type, static_cast<float>(1 + unit() * 4), period, hShift,
                           static_cast<float>(unit() * 8 - 4)};
      const CurveCoefficients c = makeCurveCoefficients(f, a);
      const SampleGrid grid = makeSampleGrid(static_cast<float>(0.5 * (1 + rng() % 20)), a);
      std::vector<float> xs;
      for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) xs.push_back(x);
      std::vector<float> reference(xs.size());
      for (std::size_t k = 0; k < xs.size(); ++k) reference[k] = evaluateSampleReference(c, type, xs[k], dpr);
      for (const SinePath path : {SinePath::kScalar, SinePath::kSse2, SinePath::kAvx2, SinePath::kSimd128}) {
        if (!sinePathAvailable(path)) continue;
        std::vector<float> out(xs.size());
        evaluateSamples(c, type, dpr, xs, out, path);
        for (std::size_t k = 0; k < xs.size(); ++k) {
          ++samples;
          if (bitsOf(out[k]) != bitsOf(reference[k]) && ++mismatches <= 10) {
            ADD_FAILURE() << sinePathName(path) << " " << functionTypeName(type) << " period " << period << " hShift "
                          << hShift << " at x " << xs[k] << ": " << out[k] << " for " << reference[k];
          }
        }
      }
    }
  }
  std::printf("reductions: %lld samples on the paths, %lld mismatches\n", samples, mismatches);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace pelmorvian
