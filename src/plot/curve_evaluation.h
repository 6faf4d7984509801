// The arithmetic of a plot: the sample grid, a function's coefficients in pixels, its value per sample.
#pragma once

#include <limits>
#include <optional>

#include "model/grapher_state.h"

namespace pelmorvian {

// 360 / (2 pi) with pi the single 3.1415927: exactly 57.2957763671875.
float degreesPerRadian();

struct SampleGrid {
  float firstX = 0;       // degrees
  float lastX = 0;        // degrees, inclusive
  float xStep = 0;        // degrees per sample
  float firstPixelX = 0;  // pixel column of the first sample
  float pixelStep = 0;    // pixel columns per sample
};

// Requires density > 0.
SampleGrid makeSampleGrid(float density, const GraphArea& area);

struct CurveCoefficients {
  float angleFactor = 0;      // c = 360 / period
  float amplitudePixels = 0;  // b in pixels
  float offsetPixels = 0;     // a in pixels
  float hShift = 0;           // degrees
};

// Requires period != 0. A product beyond the range of a single is held as an infinity.
CurveCoefficients makeCurveCoefficients(const FunctionSlot& slot, const GraphArea& area);

// The value at a pole of the reciprocal functions: the graph's bottom as an offset, never visible.
inline constexpr float kPoleValue = 359;

// Where a type's poles lie: at the angles θ (degrees) where (θ - offset) / 180 is whole, with the
// offset 90 for the tangent and the secant, 0 for the cosecant and the cotangent; sine and cosine
// have none.
std::optional<long double> poleOffset(FunctionType type);

// The angle of the sample at x in degrees, unrounded, as the reference forms it.
inline long double sampleAngle(const CurveCoefficients& c, long double x) {
  return static_cast<long double>(c.angleFactor) * x + c.hShift;
}

// Whether θ is exactly one of the type's poles; the plot tests it for the reciprocals only, the
// tangent's being never visible anyway.
bool isPoleAngle(FunctionType type, long double theta);

// The function's value at x degrees as pixels above the horizontal axis; kPoleValue at a pole of the
// reciprocal functions. May be an infinity or NaN for extreme parameters, which are never visible.
// Bit for bit the value of evaluateSampleReference, mostly computed in double (plot/exact_double.h).
float evaluateSample(const CurveCoefficients& c, FunctionType type, float x, float degreesPerRadian);

// The same value with every intermediate in long double, rounded to single at the end.
float evaluateSampleReference(const CurveCoefficients& c, FunctionType type, float x, float degreesPerRadian);

inline bool isVisible(float s, const GraphArea& area) {
  return s >= -area.centreY && s <= area.centreY;  // false for NaN
}

// The row of the value s on the screen, with the arithmetic the drawing is defined by.
inline long double screenYReference(float s, const GraphArea& area) {
  return static_cast<long double>(area.centreY) - s;
}

// The same row where double holds it exactly, and so equals screenYReference; NaN otherwise (s tiny or
// huge beside the centre, or not finite), and never NaN where it is exact.
inline double screenY(float s, const GraphArea& area) {
  const double c = area.centreY;
  const double y = c - static_cast<double>(s);
  // The difference's rounding error, exactly (two-sum): zero where y is exact, NaN where it is not finite.
  const double sPart = y - c;
  const double error = (c - (y - sPart)) - (static_cast<double>(s) + sPart);
  return error == 0 ? y : std::numeric_limits<double>::quiet_NaN();
}

// Samples of the grid: positions from firstX while <= lastX, accumulated in single precision.
int sampleCount(const SampleGrid& grid);

}  // namespace pelmorvian
