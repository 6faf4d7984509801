// Sample values in double with a rigorous error bound, kept only where the bound proves them equal to the reference.
//
// Both paths approximate the same exact value S = f(θ/dpr) b + a with θ = c x + h. The double path
// gets s with |s - S| <= E_d, the long double reference gets s_L with |s_L - S| <= E_L, so s_L lies
// in [s - E, s + E] with E = E_d + E_L. When both ends of that interval round to the same single,
// so does s_L, since rounding is monotonic: that single is the reference's result.
//
// Errors, with u = 2^-53 (double) and U = 2^-64 (long double, at least 64 bits):
//  - θ: c x is exact in double (two 24-bit significands); the sum rounds once (u, U). Its error is
//    found exactly (two-sum) where it matters: for the pole tests and the second attempt.
//  - r = θ/dpr: one more rounding each (u, U).
//  - f(r): the library's error relative to f (4 ulp allowed in double, 8 in long double; glibc's
//    measured worst cases are 1 and 2 ulp from the correctly rounded value), plus one rounding for
//    a reciprocal. An argument error dr moves f by
//    at most |f'| dr: |f'| <= 1 for sine and cosine, |f'| <= 1 + f^2 for the others (sec^2, csc^2,
//    |sec tan|, |csc cot|), which holds over the whole argument interval while
//    dr sqrt(1 + f^2) <= 2^-20 keeps it far inside the distance to the nearest pole.
//  - times b, plus a: one rounding each (u, U).
// A margin of 2^-10 over the sum covers the products of these small factors and the rounding of
// the bound itself and of s - E and s + E.
#include "plot/exact_double.h"

#include <cmath>
#include <limits>

#include "plot/exact_bounds.h"

namespace pelmorvian {
namespace {

using exact::kLibrary;
using exact::kLibraryLong;
using exact::kMargin;
using exact::kRound;
using exact::kRoundLong;
using exact::kThetaLimit;

// The whole number nearest q, for |q| < 2^51: at 1.5 * 2^52 a double has no fraction bits.
double nearestWhole(double q) { return (q + 0x1.8p52) - 0x1.8p52; }

// |θ - nearest pole|: poles at 180 k (offset 0) or 180 k + 90 (offset 90). Zero exactly at a pole.
double poleDistance(double theta, double offset) {
  const double k = nearestWhole((theta - offset) / 180);
  return std::fabs(theta - (180 * k + offset));
}

// What a sample that cannot be settled gives; a settled value is never NaN.
constexpr float kUnsettled = std::numeric_limits<float>::quiet_NaN();

// The single all of [s - bound, s + bound] rounds to, or kUnsettled. It is s's own single, which
// depends on s alone: the checks only decide whether to keep it, so the caller need not wait for them.
float singleWithin(double s, double bound) {
  const float single = static_cast<float>(s);
  if (!(bound < std::numeric_limits<double>::infinity())) return kUnsettled;  // also NaN
  const double low = s - bound;
  const double high = s + bound;
  if (static_cast<float>(low) != static_cast<float>(high)) return kUnsettled;
  // A zero's sign comes from the operations, not the magnitude: it is settled only when the interval
  // lies on one side of zero (-0 and +0 compare equal above).
  if (single == 0 && !(low > 0 || high < 0)) return kUnsettled;
  return single;
}

// |r - θ/dpr| for either path: the double path misses θ's rounding (u |θ|) and rounds the
// division (u), the reference rounds both (U each).
double argumentError(double r) { return (2 * kRound + 3 * kRoundLong) * std::fabs(r); }

// The second, slower attempt, for the few samples the first cannot settle. The double path's
// argument error is taken out: dr = θ/dpr - r within a few of its own ulps (θ's rounding error by
// two-sum, the division's remainder exactly by fma), and f(r + dr) = f(r) + f'(r) dr + f''/2 dr^2.
// Near f = ±1 the value is split into ±1 and the distance to it, found from the complementary
// function (1 - |sin| = cos^2 / (1 + |sin|)), so a vertical shift that cancels the amplitude there
// loses nothing. What remains is the library's error relative to that distance, the reference's own
// errors, and the roundings. r, g = the library's sin, cos or tan of r, and v = f(r) are the first
// attempt's; out of line, so that the first attempt stays small.
[[gnu::noinline]] float settleCarefully(const CurveCoefficients& c, FunctionType type, float x, float dpr, double r,
                                        double g, double v) {
  const FunctionTypeTraits& family = *traitsOf(type);
  const double product = static_cast<double>(c.angleFactor) * x;
  const double theta = product + c.hShift;
  const double dr = (std::fma(-r, dpr, theta) + sumError(product, c.hShift, theta)) / dpr;
  double anchor = 0;
  double offset = v;  // f(r) - anchor
  double offsetError = kLibrary + (family.reciprocal ? kRound : 0);
  double derivative = 0;
  if (family.base == BaseFunction::kTangent) {
    // tan' = 1 + tan^2, cot' = -(1 + cot^2).
    derivative = family.derivativeSign * (family.reciprocal ? -1 : 1) * (1 + v * v);
  } else {
    const bool sine = family.base == BaseFunction::kSine;
    const double h = sine ? std::cos(r) : std::sin(r);
    // sin' = cos, cos' = -sin, csc' = -cos csc^2, sec' = sin sec^2.
    derivative = family.derivativeSign * h * (family.reciprocal ? -v * v : 1);
    if (family.reciprocal || std::fabs(g) >= 0.5) {
      anchor = g > 0 ? 1 : -1;
      const double distance = h * h / (1 + std::fabs(g));  // 1 - |g|
      offset = family.reciprocal ? anchor * distance / std::fabs(g) : -anchor * distance;
      offsetError = family.reciprocal ? 4 * kLibrary + 5 * kRound : 3 * kLibrary + 4 * kRound;
    }
  }
  const double b = c.amplitudePixels;
  const double correction = derivative * dr;
  const double base = c.offsetPixels + anchor * b;
  const double scaled = b * (offset + correction);
  const double s = base + scaled;

  const double magnitude = std::fabs(v);
  const double width = argumentError(r);
  // |f''| / 2 over the argument interval: 1/2 for sine and cosine, below (1 + |f|)(1 + f^2) otherwise.
  const double curvature = family.bounded ? 0.5 : (1 + magnitude) * (1 + magnitude * magnitude);
  // |f'| over the argument interval: f' at r moves by at most max |f''| times the interval's width.
  const double slope = std::fabs(derivative) * (1 + 4 * kLibrary) + 4 * curvature * width;
  const double libraryLong = kLibraryLong + (family.reciprocal ? kRoundLong : 0);
  const double valueError = offsetError * std::fabs(offset) + (4 * kLibrary + 4 * kRound) * std::fabs(correction) +
                            curvature * width * width + slope * 4 * kRound * std::fabs(dr) + libraryLong * magnitude +
                            slope * 2 * kRoundLong * std::fabs(r);
  const double rounding = 2 * kRound * std::fabs(scaled) + kRound * std::fabs(base) +
                          (2 * kRound + kRoundLong) * std::fabs(s) + kRoundLong * std::fabs(b) * magnitude;
  return singleWithin(s, kMargin * (std::fabs(b) * valueError + rounding));
}

}  // namespace

float evaluateSampleInDouble(const CurveCoefficients& c, FunctionType type, float x, float degreesPerRadian) {
  const double product = static_cast<double>(c.angleFactor) * x;
  const double theta = product + c.hShift;
  if (!(std::fabs(theta) <= kThetaLimit)) return kUnsettled;  // also infinities and NaN

  const FunctionTypeTraits* traits = traitsOf(type);
  if (!traits) return kUnsettled;
  const FunctionTypeTraits& family = *traits;
  if (family.reciprocal) {
    // The reference tests its θ rounded to long double. An exact θ is its own rounding, and its test
    // then fires exactly at the poles. An inexact one lies within |thetaError| + U|θ| of theta, and
    // the reference's test fires at most 4 of its ulps from a pole (the secant's θ - 90 rounds), so
    // a distance beyond 2^-50 |θ| keeps both paths off every pole.
    const double distance = poleDistance(theta, family.firstPole);
    if (sumError(product, c.hShift, theta) == 0) {
      if (distance == 0) return kPoleValue;
    } else if (!(distance > 0x1p-50 * std::fabs(theta))) {
      return kUnsettled;
    }
  }

  const double r = theta / degreesPerRadian;
  double g = 0;
  switch (family.base) {
    case BaseFunction::kSine:
      g = std::sin(r);
      break;
    case BaseFunction::kCosine:
      g = std::cos(r);
      break;
    case BaseFunction::kTangent:
      g = std::tan(r);
      break;
  }
  const double v = family.reciprocal ? 1 / g : g;
  const double slope = family.bounded ? 1 : 1 + v * v;
  const double width = argumentError(r);
  if (!(slope * width * width <= 0x1p-40)) return kUnsettled;  // also NaN

  const double b = c.amplitudePixels;
  const double a = c.offsetPixels;
  const double scaled = v * b;
  const double s = scaled + a;
  // At θ = 0 (so r = 0) the value is exact in both paths (sin(±0) = ±0, cos(±0) = 1, tan(±0) = ±0),
  // and so is v b; an exact sum is then the same in both, the sign of a zero included.
  if (r == 0 && sumError(scaled, a, s) == 0) return static_cast<float>(s);
  // The library's and the reference's errors and the roundings of v b go with |v b|, then the
  // argument's error, then the roundings of s.
  const double library = kLibrary + kLibraryLong + (family.reciprocal ? kRound + kRoundLong : 0);
  const double bound = kMargin * std::fabs(b) * ((library + kRound + kRoundLong) * std::fabs(v) + slope * width) +
                       kMargin * (2 * kRound + kRoundLong) * std::fabs(s);
  const float single = singleWithin(s, bound);
  if (!std::isnan(single) || !(bound < std::numeric_limits<double>::infinity())) return single;
  return settleCarefully(c, type, x, degreesPerRadian, r, g, v);
}

}  // namespace pelmorvian
