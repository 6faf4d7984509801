// A pass's values four at a time: the first attempt of plot/exact_double.cpp in vectors, with a
// sine and cosine of its own whose error bound is proved here, and the scalar path for the rest.
//
// The vector sine. For |r| <= 2^19 (kVectorSineLimit), with u = 2^-53:
//  1. q = r (2/π) rounded to a whole number (the 1.5 * 2^52 shift); its last bits give q mod 4.
//     The product errs by at most (2u + u^2)|r| 2/π < 2^-33, so T = r - q π/2 lies within
//     τ = π/4 + 2^-32 of 0, and |q| < 2^19.
//  2. t = ((r - q P1) - q P2) - q P3 with π/2 = P1 + P2 + P3 + δ: P1 and P2 of 32 bits each,
//     |P3| < 2^-68.7, |δ| < 2^-122.8. q P1 and q P2 are exact (51 bits). r - q P1 is exact: for
//     q != 0 both are multiples of ulp(r) <= 2^-33 (P1 is a multiple of 2^-30) and the difference
//     is below 1 while |r| >= 1/2, so it has at most 53 bits. The two roundings left and that of q P3
//     give t = (T + η)(1 + ε) with |ε| <= u and |η| <= u |T| + 2u |q P3| + |q δ| <= u |T| + 2^-101;
//     so |t - T| <= (2u + u^2)|T| + 2^-100.9.
//  3. sin t = t + t (z S(z)), cos t = 1 + z C(z), z = t t, with S and C the Taylor series to t^15
//     and t^16, coefficients rounded to double, by Horner. Over |t| <= τ the truncation is below
//     0.54 u |t| (τ^16 / 17!) and 2^-58.8 (τ^18 / 18!); with a running error bound of the
//     evaluation (each rounding u times the magnitude it rounds, the magnitudes bounded by the
//     coefficients' absolute values at z = τ^2 (1 + u), the coefficients' own roundings, and z's
//     rounding carried through) |sin' - sin t| <= 2.13 u |sin t| and |cos' - cos t| <= 2.49 u
//     |cos t| (cos t >= 0.7071). tests/plot/sample_values_test.cpp recomputes both figures.
//  4. sin r and cos r are ±sin T or ±cos T by q mod 4, taken exactly; t's error moves them by at
//     most |t - T|, which is within 2.23 u |sin T| and 2.23 u |cos T| (|T| <= τ) plus 2^-100.9.
// So |result - f(r)| <= 4.8 u |f(r)| + 2^-100.5 for both: within kVectorSineRelative = 6u (below
// the 8u, 4 ulp, the proof allows the C library) and kVectorSineAbsolute = 2^-99. At r = ±0 the
// sine is r itself and the cosine 1, exactly, as the library gives them.
//
// In the first attempt the absolute part enters as an argument error does: it moves sine and
// cosine by at most itself, and their reciprocals v by about v^2 times it, within the slope 1 + v^2
// the bound already applies to the argument's error. Everything else is the scalar first attempt's
// arithmetic, lane by lane; a lane it cannot settle, or with |r| beyond the limit, is NaN here and
// goes to evaluateSample.
#include "plot/sample_values.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "plot/exact_bounds.h"
#include "plot/lanes.h"

namespace pelmorvian {
namespace {

using namespace lanes;
using exact::kLibrary;
using exact::kLibraryLong;
using exact::kMargin;
using exact::kRound;
using exact::kRoundLong;
using exact::kThetaLimit;

constexpr double kShifter = 0x1.8p52;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// π/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 + δ, the first two of 32 bits.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;

}  // namespace

// The Taylor coefficients, rounded: (-1)^k / (2k + 1)! and (-1)^k / (2k)! from k = 1. Outside the
// unnamed namespace for the tests' recomputation of the bound.
extern const double kVectorSineTerms[7];
extern const double kVectorCosineTerms[8];
const double kVectorSineTerms[7] = {-0x1.5555555555555p-3, 0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
                                    0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                                    -0x1.ae7f3e733b81fp-41};
const double kVectorCosineTerms[8] = {-0x1p-1,
                                      0x1.5555555555555p-5,
                                      -0x1.6c16c16c16c17p-10,
                                      0x1.a01a01a01a01ap-16,
                                      -0x1.27e4fb7789f5cp-22,
                                      0x1.1eed8eff8d898p-29,
                                      -0x1.93974a8c07c9dp-37,
                                      0x1.ae7f3e733b81fp-45};

namespace {

// sin(r + n π/2) for each lane's n: sin r, cos r, -sin r, -cos r for n mod 4 = 0 to 3; n = 1
// gives the cosine. N vectors at once, step by step: their chains of dependent operations are
// long, and the processor overlaps independent ones.
template <std::size_t N>
PELMORVIAN_LANE_HELPER void sinesOf(const Doubles (&r)[N], std::uint64_t turns, Doubles (&out)[N]) {
  Doubles q[N], t[N], z[N], s[N], c[N];
  Bits n[N];
  for (std::size_t j = 0; j < N; ++j) {
    const Doubles shifted = r[j] * splat(kTwoOverPi) + splat(kShifter);
    q[j] = shifted - splat(kShifter);
    n[j] = (Bits)shifted + splatBits(turns);  // q + turns mod 4 in the last two bits
  }
  for (std::size_t j = 0; j < N; ++j) {
    t[j] = ((r[j] - q[j] * splat(kHalfPi1)) - q[j] * splat(kHalfPi2)) - q[j] * splat(kHalfPi3);
    z[j] = t[j] * t[j];
    s[j] = splat(kVectorSineTerms[6]);
    c[j] = splat(kVectorCosineTerms[7]);
  }
  for (int k = 6; k >= 0; --k) {
    for (std::size_t j = 0; j < N; ++j) {
      if (k < 6) s[j] = s[j] * z[j] + splat(kVectorSineTerms[k]);
      c[j] = c[j] * z[j] + splat(kVectorCosineTerms[k]);
    }
  }
  for (std::size_t j = 0; j < N; ++j) {
    const Doubles sine = pick(mask(t[j] == splat(0)), t[j], t[j] + t[j] * (z[j] * s[j]));  // keeps the zero's sign
    const Doubles cosine = splat(1) + z[j] * c[j];
    const Bits odd = -(n[j] & splatBits(1));
    const Bits negate = (n[j] & splatBits(2)) << 62;
    out[j] = (Doubles)((((Bits)sine & ~odd) | ((Bits)cosine & odd)) ^ negate);
  }
}

// The parameters of one function's first attempts, and the factors of its bound: kMargin |b|
// times the library's, the reference's and v b's relative errors, kMargin |b| for the argument's
// error, kMargin times the roundings of s.
struct Attempt {
  double angleFactor;
  double hShift;
  double degreesPerRadian;
  double amplitude;
  double offset;
  double firstPole;
  bool reciprocal;
  bool cosine;
  double boundOfValue;
  double boundOfWidth;
  double boundOfSum;
};

// evaluateSampleInDouble's first attempt for N kLanes samples; NaN where it does not settle. The
// masks stay 64 bits wide and the value is rounded to single once, at the end: the same single.
template <std::size_t N>
PELMORVIAN_LANE_HELPER void attemptLanes(const Attempt& p, const float* xs, float* out) {
  Doubles product[N], theta[N], r[N], g[N];
  Bits ok[N];
  for (std::size_t j = 0; j < N; ++j) {
    Singles x;
    std::memcpy(&x, xs + j * kLanes, sizeof x);
    product[j] = splat(p.angleFactor) * __builtin_convertvector(x, Doubles);
    theta[j] = product[j] + splat(p.hShift);
    r[j] = theta[j] / splat(p.degreesPerRadian);
    // Also false for NaN; within the limit on r, θ lies far below kThetaLimit.
    ok[j] = mask(magnitude(r[j]) <= splat(kVectorSineLimit));
  }
  static_assert(kVectorSineLimit * 58 < kThetaLimit);
  sinesOf(r, p.cosine ? 1 : 0, g);
  for (std::size_t j = 0; j < N; ++j) {
    Bits pole = splatBits(0);
    Doubles v = g[j];
    const Doubles width = splat(2 * kRound + 3 * kRoundLong) * magnitude(r[j]) + splat(kVectorSineAbsolute);
    Doubles error = splat(p.boundOfValue) * magnitude(v) + splat(p.boundOfWidth) * width;
    if (p.reciprocal) {
      const Doubles k = ((theta[j] - splat(p.firstPole)) / splat(180) + splat(kShifter)) - splat(kShifter);
      const Doubles distance = magnitude(theta[j] - (splat(180) * k + splat(p.firstPole)));
      const Bits exactTheta = mask(sumErrors(product[j], splat(p.hShift), theta[j]) == splat(0));
      pole = ok[j] & exactTheta & mask(distance == splat(0));
      ok[j] &= exactTheta | mask(distance > splat(0x1p-50) * magnitude(theta[j]));
      v = splat(1) / g[j];
      const Doubles slope = splat(1) + v * v;
      ok[j] &= mask(slope * width * width <= splat(0x1p-40));
      error = splat(p.boundOfValue) * magnitude(v) + splat(p.boundOfWidth) * (slope * width);
    }
    // Sine and cosine: |r| <= 2^19 keeps width below 2^-32, so slope width^2 <= 2^-40 holds.

    const Doubles scaled = v * splat(p.amplitude);
    const Doubles s = scaled + splat(p.offset);
    const Bits exactAtZero = mask(r[j] == splat(0)) & mask(sumErrors(scaled, splat(p.offset), s) == splat(0));
    // The bound's products in another order: its margin covers their roundings.
    const Doubles bound = error + splat(p.boundOfSum) * magnitude(s);
    const Doubles low = s - bound;
    const Doubles high = s + bound;
    const Doubles single = asSingles(s);
    const Bits settled = mask(bound < splat(std::numeric_limits<double>::infinity())) &
                         mask(asSingles(low) == asSingles(high)) &
                         (mask(single != splat(0)) | mask(low > splat(0)) | mask(high < splat(0)));
    Doubles result = pick(ok[j] & (exactAtZero | settled), s, splat(std::numeric_limits<double>::quiet_NaN()));
    result = pick(pole, splat(kPoleValue), result);
    const Singles values = __builtin_convertvector(result, Singles);
    std::memcpy(out + j * kLanes, &values, sizeof values);
  }
}

// Blocks of kBlocks vectors: as many as the registers hold without spilling much.
template <std::size_t kBlocks>
PELMORVIAN_LANE_HELPER void attemptAll(const Attempt& p, const float* xs, float* out, std::size_t count) {
  constexpr std::size_t kBlock = kBlocks * kLanes;
  std::size_t k = 0;
  for (; k + kBlock <= count; k += kBlock) attemptLanes<kBlocks>(p, xs + k, out + k);
  if (k == count) return;
  // The last few, padded with the last position.
  float x[kBlock];
  float values[kBlock];
  for (std::size_t j = 0; j < kBlock; ++j) x[j] = xs[k + (k + j < count ? j : count - 1 - k)];
  attemptLanes<kBlocks>(p, x, values);
  for (std::size_t j = 0; k + j < count; ++j) out[k + j] = values[j];
}

PELMORVIAN_LANE_HELPER void sinesAll(const double* r, double* sines, double* cosines, std::size_t count) {
  for (std::size_t k = 0; k < count; k += kLanes) {
    Doubles v[1] = {splat(0)};
    for (std::size_t j = 0; j < kLanes && k + j < count; ++j) v[0][j] = r[k + j];
    Doubles sine[1], cosine[1];
    sinesOf(v, 0, sine);
    sinesOf(v, 1, cosine);
    for (std::size_t j = 0; j < kLanes && k + j < count; ++j) {
      sines[k + j] = sine[0][j];
      cosines[k + j] = cosine[0][j];
    }
  }
}

template <std::size_t kBlocks>
PELMORVIAN_LANE_HELPER void unprovenAll(const Attempt& p, const float* xs, float* out, std::size_t count) {
  for (std::size_t k = 0; k < count; k += kBlocks * kLanes) {
    Doubles r[kBlocks], g[kBlocks];
    for (std::size_t j = 0; j < kBlocks; ++j) {
      Singles x{};
      for (std::size_t i = 0; i < kLanes && k + j * kLanes + i < count; ++i) x[i] = xs[k + j * kLanes + i];
      r[j] = (splat(p.angleFactor) * __builtin_convertvector(x, Doubles) + splat(p.hShift)) / splat(p.degreesPerRadian);
    }
    sinesOf(r, p.cosine ? 1 : 0, g);
    for (std::size_t j = 0; j < kBlocks; ++j) {
      const Singles v = __builtin_convertvector(g[j] * splat(p.amplitude) + splat(p.offset), Singles);
      for (std::size_t i = 0; i < kLanes && k + j * kLanes + i < count; ++i) out[k + j * kLanes + i] = v[i];
    }
  }
}

// The build's own vector unit: SSE2 on x86-64, SIMD128 on WebAssembly with -msimd128.
void attemptsBaseline(const Attempt& p, const float* xs, float* out, std::size_t count) {
  attemptAll<2>(p, xs, out, count);
}
void sinesBaseline(const double* r, double* sines, double* cosines, std::size_t count) {
  sinesAll(r, sines, cosines, count);
}

void unprovenBaseline(const Attempt& p, const float* xs, float* out, std::size_t count) {
  unprovenAll<2>(p, xs, out, count);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void unprovenAvx2(const Attempt& p, const float* xs, float* out, std::size_t count) {
  unprovenAll<4>(p, xs, out, count);
}
// No FMA: a fused product would round once where the proof counts two roundings.
[[gnu::target("avx2")]] void attemptsAvx2(const Attempt& p, const float* xs, float* out, std::size_t count) {
  attemptAll<4>(p, xs, out, count);
}
[[gnu::target("avx2")]] void sinesAvx2(const double* r, double* sines, double* cosines, std::size_t count) {
  sinesAll(r, sines, cosines, count);
}
#endif

}  // namespace

const char* sinePathName(SinePath path) {
  switch (path) {
    case SinePath::kScalar:
      return "scalar";
    case SinePath::kSse2:
      return "SSE2";
    case SinePath::kAvx2:
      return "AVX2";
    case SinePath::kSimd128:
      return "SIMD128";
  }
  return "";
}

// SSE2 is part of x86-64 itself.
#if defined(__x86_64__)
constexpr bool kSse2Built = true;
#else
constexpr bool kSse2Built = false;
#endif
#if defined(__wasm_simd128__)
constexpr bool kSimd128Built = true;
#else
constexpr bool kSimd128Built = false;
#endif

bool sinePathAvailable(SinePath path) {
  switch (path) {
    case SinePath::kScalar:
      return true;
    case SinePath::kSse2:
      return kSse2Built;
    case SinePath::kAvx2:
#if defined(__x86_64__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case SinePath::kSimd128:
      return kSimd128Built;
  }
  return false;
}

SinePath sinePath() {
  static const SinePath chosen = [] {
    const char* forced = std::getenv("PELMORVIAN_SCALAR_SINES");
    if (forced && *forced && std::strcmp(forced, "0") != 0) return SinePath::kScalar;
    for (const SinePath p : {SinePath::kAvx2, SinePath::kSse2, SinePath::kSimd128}) {
      if (sinePathAvailable(p)) return p;
    }
    return SinePath::kScalar;
  }();
  return chosen;
}

void evaluateSamples(const CurveCoefficients& c, FunctionType type, float dpr, std::span<const float> xs,
                     std::span<float> out, SinePath path) {
  const FunctionTypeTraits* family = traitsOf(type);
  const bool vector =
      path != SinePath::kScalar && sinePathAvailable(path) && family && family->base != BaseFunction::kTangent;
  if (!vector) {
    for (std::size_t k = 0; k < xs.size(); ++k) out[k] = evaluateSample(c, type, xs[k], dpr);
    return;
  }
  const double b = std::fabs(static_cast<double>(c.amplitudePixels));
  const double library = kLibrary + kLibraryLong + (family->reciprocal ? kRound + kRoundLong : 0);
  const Attempt p{c.angleFactor,
                  c.hShift,
                  dpr,
                  c.amplitudePixels,
                  c.offsetPixels,
                  static_cast<double>(family->firstPole),
                  family->reciprocal,
                  family->base == BaseFunction::kCosine,
                  kMargin * b * (library + kRound + kRoundLong),
                  kMargin * b,
                  kMargin * (2 * kRound + kRoundLong)};
#if defined(__x86_64__)
  if (path == SinePath::kAvx2) {
    attemptsAvx2(p, xs.data(), out.data(), xs.size());
  } else {
    attemptsBaseline(p, xs.data(), out.data(), xs.size());
  }
#else
  attemptsBaseline(p, xs.data(), out.data(), xs.size());
#endif
  for (std::size_t k = 0; k < xs.size(); ++k) {
    if (std::isnan(out[k])) out[k] = evaluateSample(c, type, xs[k], dpr);
  }
}

void vectorSines(SinePath path, std::span<const double> r, std::span<double> sines, std::span<double> cosines) {
#if defined(__x86_64__)
  if (path == SinePath::kAvx2) {
    sinesAvx2(r.data(), sines.data(), cosines.data(), r.size());
    return;
  }
#endif
  (void)path;
  sinesBaseline(r.data(), sines.data(), cosines.data(), r.size());
}

void unprovenVectorValues(SinePath path, const CurveCoefficients& c, bool cosine, float dpr, std::span<const float> xs,
                          std::span<float> out) {
  const Attempt p{c.angleFactor, c.hShift, dpr, c.amplitudePixels, c.offsetPixels, 0, false, cosine, 0, 0, 0};
#if defined(__x86_64__)
  if (path == SinePath::kAvx2) {
    unprovenAvx2(p, xs.data(), out.data(), xs.size());
    return;
  }
#endif
  (void)path;
  unprovenBaseline(p, xs.data(), out.data(), xs.size());
}

}  // namespace pelmorvian
