// Curve evaluation. Intermediates stay long double; what is stored is rounded to single.
#include "plot/curve_evaluation.h"

#include <cmath>

#include "plot/exact_double.h"

namespace pelmorvian {
namespace {

// An exact test without tolerance; an infinity counts as whole, NaN does not.
bool isWhole(long double q) { return std::floor(q) == q; }

}  // namespace

// Gives nothing both for kNone, which has no traits row, and for types whose firstPole is -1.
std::optional<long double> poleOffset(FunctionType type) {
  const FunctionTypeTraits* t = traitsOf(type);
  if (!t || t->firstPole < 0) return std::nullopt;
  return static_cast<long double>(t->firstPole);
}

bool isPoleAngle(FunctionType type, long double theta) {
  const std::optional<long double> offset = poleOffset(type);
  // For the secant, with offset 90, an angle of 270 gives 1 and is a pole, while 180 gives 0.5 and
  // is not.
  return offset && isWhole((theta - *offset) / 180);
}

float degreesPerRadian() {
  const float pi = 3.1415927f;
  return static_cast<float>(360.0L / (static_cast<long double>(pi) * 2));
}

// Spreads 1440 degrees over the area's width: density 1 steps by 1 degree, density 2 by 0.5 and by
// half as many pixels. Both steps are rounded to single.
SampleGrid makeSampleGrid(float density, const GraphArea& area) {
  SampleGrid g;
  g.firstX = -720;
  g.lastX = 720;
  g.xStep = static_cast<float>(1.0L / density);
  g.firstPixelX = area.left;
  g.pixelStep = static_cast<float>((static_cast<long double>(area.right) - area.left) /
                                   (static_cast<long double>(density) * 1440));
  return g;
}

// The area's height stands for 8 units, so with a height of 320 an amplitude of 2 becomes 80
// pixels. A period of 180 gives an angle factor of 2.
CurveCoefficients makeCurveCoefficients(const FunctionSlot& slot, const GraphArea& area) {
  const long double height = static_cast<long double>(area.bottom) - area.top;
  CurveCoefficients c;
  c.angleFactor = static_cast<float>(360.0L / slot.period);
  c.amplitudePixels = static_cast<float>(height * slot.amplitude / 8);
  c.offsetPixels = static_cast<float>(height * slot.vShift / 8);
  c.hShift = slot.hShift;
  return c;
}

float evaluateSample(const CurveCoefficients& c, FunctionType type, float x, float dpr) {
  // The long double sines cost ten times the double ones; double serves wherever it is provably equal.
  const float s = evaluateSampleInDouble(c, type, x, dpr);
  // NaN from the double path means it gives no answer for this sample, and the reference decides;
  // a value that is truly NaN therefore takes both paths.
  return std::isnan(s) ? evaluateSampleReference(c, type, x, dpr) : s;
}

// Forms the angle in degrees, turns it into radians, then scales by the amplitude and adds the
// offset. With factor 2 and no shift, x = 45 gives 90 degrees, where the sine curve stands at
// about b + a.
float evaluateSampleReference(const CurveCoefficients& c, FunctionType type, float x, float dpr) {
  const long double theta = sampleAngle(c, x);
  const long double r = theta / dpr;
  const long double b = c.amplitudePixels;
  const long double a = c.offsetPixels;
  long double s = 0;
  switch (type) {
    case FunctionType::kSin:
      s = std::sin(r) * b + a;
      break;
    case FunctionType::kCos:
      s = std::cos(r) * b + a;
      break;
    case FunctionType::kTan:
      s = std::tan(r) * b + a;
      break;
    case FunctionType::kCsc:
      // Tested in degrees and before the division, because the radians are inexact: at 180 degrees
      // the sine is tiny but not zero, and its reciprocal would be a huge number instead of
      // kPoleValue.
      if (isPoleAngle(type, theta)) return kPoleValue;
      s = (1 / std::sin(r)) * b + a;
      break;
    case FunctionType::kSec:
      if (isPoleAngle(type, theta)) return kPoleValue;
      s = (1 / std::cos(r)) * b + a;
      break;
    case FunctionType::kCot:
      if (isPoleAngle(type, theta)) return kPoleValue;
      s = (1 / std::tan(r)) * b + a;
      break;
    case FunctionType::kNone:
      return std::nanf("");
  }
  return static_cast<float>(s);
}

int sampleCount(const SampleGrid& grid) {
  int n = 0;
  // Counts by adding the single-precision step as a plot loop does, since rounding can make a
  // computed quotient differ. Density 1 gives 1441, both ends included. The step must be large
  // enough to advance x, or the loop does not end.
  for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) ++n;
  return n;
}

}  // namespace pelmorvian
