// Four double lanes with GCC's vector extensions, for the plot's vector code: one AVX2 register,
// two SSE2 or SIMD128 ones. Every helper is inlined into its unit's entry points, so no vector
// crosses a call and the vector ABI of no unit matters.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define PELMORVIAN_LANE_HELPER [[gnu::always_inline]] inline

namespace pelmorvian::lanes {

typedef double Doubles __attribute__((vector_size(32)));
typedef std::uint64_t Bits __attribute__((vector_size(32)));
typedef float Singles __attribute__((vector_size(16)));
typedef std::int32_t Ints __attribute__((vector_size(16)));
inline constexpr std::size_t kLanes = 4;

PELMORVIAN_LANE_HELPER Doubles splat(double v) { return Doubles{v, v, v, v}; }
PELMORVIAN_LANE_HELPER Bits splatBits(std::uint64_t v) { return Bits{v, v, v, v}; }
PELMORVIAN_LANE_HELPER Doubles magnitude(Doubles v) { return (Doubles)((Bits)v & splatBits(0x7fffffffffffffff)); }
// Comparisons give all ones or zero per lane.
PELMORVIAN_LANE_HELPER Bits mask(auto comparison) { return (Bits)comparison; }
PELMORVIAN_LANE_HELPER Doubles pick(Bits m, Doubles yes, Doubles no) {
  return (Doubles)(((Bits)yes & m) | ((Bits)no & ~m));
}
// A single's value, exactly, as a double.
PELMORVIAN_LANE_HELPER Doubles asSingles(Doubles v) {
  return __builtin_convertvector(__builtin_convertvector(v, Singles), Doubles);
}

// The rounding error of sum = x + y, exactly (two-sum), as exact_double.h's sumError.
PELMORVIAN_LANE_HELPER Doubles sumErrors(Doubles x, Doubles y, Doubles sum) {
  const Doubles yPart = sum - x;
  return (x - (sum - yPart)) + (y - yPart);
}

}  // namespace pelmorvian::lanes
