// A sample's value computed in double, given only where it provably equals the long double reference.
#pragma once

#include "plot/curve_evaluation.h"

namespace pelmorvian {

// The single that evaluateSampleReference returns for the same arguments, bit for bit, or NaN where
// double precision cannot prove it: near a pole, for huge arguments, where the value lies too close
// to a boundary between two singles, or for non-finite inputs. A proven value is never NaN. (A float
// rather than an optional: returned through memory, an optional stalls the hot path.)
float evaluateSampleInDouble(const CurveCoefficients& c, FunctionType type, float x, float degreesPerRadian);

// The rounding error of sum = x + y, exactly (two-sum): zero when the sum is exact, NaN when it is not finite.
inline double sumError(double x, double y, double sum) {
  const double yPart = sum - x;
  return (x - (sum - yPart)) + (y - yPart);
}

}  // namespace pelmorvian
