// A whole pass's sample values at once: the sines of a pass in the CPU's vectors, each value kept
// only where the double paths' proof (plot/exact_double.h) settles it, the rest by the scalar path.
#pragma once

#include <span>

#include "plot/curve_evaluation.h"

namespace pelmorvian {

// How the sines of a pass are computed: one at a time by the C library, or four at a time by the
// vector routine of plot/sample_values.cpp on the CPU's vector unit.
enum class SinePath { kScalar, kSse2, kAvx2, kSimd128 };

const char* sinePathName(SinePath path);
// Whether this build and this CPU can take the path.
bool sinePathAvailable(SinePath path);
// The path the plot takes: the widest available, chosen once; kScalar when the environment
// variable PELMORVIAN_SCALAR_SINES is set to anything but "" or "0", for a CPU whose vector unit
// is in doubt and for the tests of the scalar path.
SinePath sinePath();

// out[k] = evaluateSample(c, type, xs[k], dpr) for every k, bit for bit. out holds xs.size() values.
void evaluateSamples(const CurveCoefficients& c, FunctionType type, float degreesPerRadian, std::span<const float> xs,
                     std::span<float> out, SinePath path = sinePath());

// The vector routine alone, for its tests: sin and cos of each r with |r| <= kVectorSineLimit.
// path is one of the vector paths, available.
void vectorSines(SinePath path, std::span<const double> r, std::span<double> sines, std::span<double> cosines);

// The least a pass's values can cost, for the benchmarks' floor: f(θ/dpr) b + a rounded to single
// with the vector routine, f the sine or the cosine, without any of the checks; |θ/dpr| within
// kVectorSineLimit.
void unprovenVectorValues(SinePath path, const CurveCoefficients& c, bool cosine, float degreesPerRadian,
                          std::span<const float> xs, std::span<float> out);

// Where the vector routine's error bound holds: |r| at most this (radians).
inline constexpr double kVectorSineLimit = 0x1p19;
// Its error, proved in plot/sample_values.cpp: |result - f(r)| <= kVectorSineRelative |f(r)| +
// kVectorSineAbsolute for f sine or cosine and |r| <= kVectorSineLimit.
inline constexpr double kVectorSineRelative = 6 * 0x1p-53;
inline constexpr double kVectorSineAbsolute = 0x1p-99;

}  // namespace pelmorvian
