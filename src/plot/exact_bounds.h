// The error constants the double paths' proof (plot/exact_double.cpp) is built on, for the scalar
// and the vector first attempts alike.
#pragma once

#include <cfloat>
#include <limits>

namespace pelmorvian::exact {

// The bounds assume each double operation rounds once, to double.
static_assert(FLT_EVAL_METHOD == 0);
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

inline constexpr double kRound = 0x1p-53;
inline constexpr double kRoundLong = static_cast<double>(std::numeric_limits<long double>::epsilon() / 2);
static_assert(kRoundLong <= 0x1p-64, "the reference carries at least 64 bits");
// The double sine, cosine and tangent's error relative to the function's value.
inline constexpr double kLibrary = 4 * 0x1p-52;
inline constexpr double kLibraryLong = 8 * 2 * kRoundLong;
inline constexpr double kMargin = 1 + 0x1p-10;

// Beyond this θ the double path's own argument error, 2^-52 |θ/dpr|, exceeds a single's step and
// the second attempt settles few samples. Below it the poles' 180 k is exact.
inline constexpr double kThetaLimit = 0x1p36;

}  // namespace pelmorvian::exact
