// The plot pass.
#include "plot/plot_pass.h"

#include <cmath>
#include <limits>

#include "console/cp437.h"
#include "panels/color_marker.h"
#include "panels/command_bar.h"
#include "panels/side_panel.h"
#include "plot/curve_evaluation.h"
#include "plot/exact_double.h"

namespace pelmorvian {
namespace {

// What a row that double cannot settle gives; a settled row is never NaN.
constexpr double kUnsettled = std::numeric_limits<double>::quiet_NaN();

// Whether v + 1 and v - 1 come out the same in double as in long double: where exact (0, or
// 2^-29 <= |v| < 2^52, where a single's bits and the unit's span at most 53), and for infinities
// and NaN.
bool stepsAgree(float v) {
  const float m = std::fabs(v);
  return !(m > 0 && m < 0x1p-29f) && !(m >= 0x1p52f && m < std::numeric_limits<float>::infinity());
}

// Connection or summation asked for with no secondary: the three tones, the message, Esc.
bool refuseUnlinked(Grapher& g) {
  const GrapherState& st = g.state;
  if (!((st.connection == 1 || st.summation == 1) && !isDefined(st.functions[2]))) return false;
  g.speaker.sound(1100, 1);
  g.speaker.sound(200, 1);
  g.speaker.sound(600, 1);
  g.screen.locate(27, 12);
  g.screen.color(12);
  g.screen.printLine("ERROR!!  LINKED FUNCTIONS SET WITHOUT"_cp);
  g.screen.tab(12);
  g.screen.printLine("SECONDARY FUNCTION.   PRESS ESC."_cp);
  if (RunObserver* const o = g.observer()) {
    o->error("ERROR!!  LINKED FUNCTIONS SET WITHOUT SECONDARY FUNCTION."_cp);
  }
  g.keyboard.waitForEsc();
  return true;
}

}  // namespace

void drawLegend(Screen& s, const GrapherState& st) {
  s.color(st.colorSet);
  for (float n = 1; n <= st.currentFunction; n += 1) {
    const FunctionSlot& f = slot(st, n);
    const int row = static_cast<int>(std::nearbyint(n));
    blankLegendCell(s, row + 2);
    s.printLineAt(row + 2, 3, functionTypeName(f.type));
    const float values[] = {f.amplitude, f.period, f.hShift, f.vShift};
    for (int k = 0; k < 4; ++k) {
      blankLegendCell(s, row + 5 + 3 * k);
      s.locate(row + 5 + 3 * k, 2);
      s.printNumber(values[k], true);
    }
  }
}

void drawShiftGuides(Screen& screen, const GraphArea& a, const FunctionSlot& f) {
  if (f.hShift != 0) {
    const long double x = a.centreX - static_cast<long double>(f.hShift) * (a.right - a.left) / 1440;
    for (float y = a.top; y <= a.bottom; y += 2) screen.pset(x, y, 8);
  }
  if (f.vShift != 0) {
    const long double y = a.centreY - static_cast<long double>(a.bottom - a.top) * f.vShift / 8;
    for (float x = a.left; x <= a.right; x += 2) screen.pset(x, y, 8);
  }
}

BarRows<long double> connectionBarReference(const GraphArea& a, float p, float s) {
  const float yP = static_cast<float>(static_cast<long double>(a.centreY) - p);
  const float yS = static_cast<float>(static_cast<long double>(a.centreY) - s);
  float lo = yP, hi = yP;
  if (yS < yP) lo = yS;
  if (yS > yP) hi = yS;
  if (lo + 1.0L < a.top) lo = a.top + 1;
  if (hi + 1.0L < a.top) hi = a.top + 1;
  if (lo + 1.0L > a.bottom) lo = a.bottom - 1;
  if (hi + 1.0L > a.bottom) hi = a.bottom - 1;
  return {lo + 1.0L, hi - 1.0L};
}

BarRows<double> connectionBarInDouble(const GraphArea& a, float p, float s) {
  const double c = a.centreY;
  // A double difference of singles rounded to single is the correctly rounded difference, and so is
  // the long double one: rounding twice loses nothing from 2 x 24 + 2 bits on (Figueroa).
  const float yP = static_cast<float>(c - static_cast<double>(p));
  const float yS = static_cast<float>(c - static_cast<double>(s));
  float lo = yP, hi = yP;
  if (yS < yP) lo = yS;
  if (yS > yP) hi = yS;
  const float above = a.top + 1;
  const float below = a.bottom - 1;
  // An end of 2^52 or more beside edges within 2^50 has the same sign after either type's + 1, which
  // alone decides its comparisons with the edges, and a clamp replaces it.
  const bool nearEdges = std::fabs(a.top) <= 0x1p50f && std::fabs(a.bottom) <= 0x1p50f;
  auto agrees = [nearEdges](float v) { return stepsAgree(v) || (nearEdges && std::fabs(v) >= 0x1p52f); };
  if (!(agrees(lo) && agrees(hi) && stepsAgree(above) && stepsAgree(below))) return {kUnsettled, kUnsettled};
  if (lo + 1.0 < a.top) lo = above;
  if (hi + 1.0 < a.top) hi = above;
  if (lo + 1.0 > a.bottom) lo = below;
  if (hi + 1.0 > a.bottom) hi = below;
  return {lo + 1.0, hi - 1.0};
}

float summationRowReference(const GraphArea& a, float p, float s) {
  const long double c = a.centreY;
  float y = static_cast<float>(((c - p) + (c - s)) / 2);
  if (y > a.bottom) y = a.bottom;
  return y;
}

float summationRowInDouble(const GraphArea& a, float p, float s) {
  const double c = a.centreY;
  const double fromP = c - static_cast<double>(p);
  const double fromS = c - static_cast<double>(s);
  const double sum = fromP + fromS;
  // The half of a sum of singles, a multiple of 2^-149, is exact in either type.
  float y = static_cast<float>(sum / 2);
  // Exact differences and sum are the reference's own: one rounding to the same single.
  const bool exact = sumError(c, -static_cast<double>(p), fromP) == 0 &&
                     sumError(c, -static_cast<double>(s), fromS) == 0 && sumError(fromP, fromS, sum) == 0;
  if (!exact) {
    // Otherwise, three roundings each, the two types' halves lie within (2^-53 + 2^-64)(|fromP| +
    // |fromS|) of each other and a little more; eight times that covers also the roundings of the
    // ends below. Where both ends round to one single, so does the reference. An inexact operation
    // on multiples of 2^-149 gives 2^-96 or more, so the ends about a zero round apart.
    const double bound = 0x1p-50 * (std::fabs(fromP) + std::fabs(fromS));
    const double half = sum / 2;
    if (!(bound < std::numeric_limits<double>::infinity()) ||
        static_cast<float>(half - bound) != static_cast<float>(half + bound)) {
      return std::numeric_limits<float>::quiet_NaN();
    }
  }
  if (y > a.bottom) y = a.bottom;
  return y;
}

void drawConnectionBar(Screen& screen, const GrapherState& state, float px, float p, float s) {
  const GraphArea& a = state.graphArea;
  const double attribute = state.colorSet + 8;
  const BarRows<double> rows = connectionBarInDouble(a, p, s);
  if (!std::isnan(rows.from)) {
    screen.line(px, rows.from, px, rows.to, attribute);
    return;
  }
  const BarRows<long double> reference = connectionBarReference(a, p, s);
  screen.line(static_cast<long double>(px), reference.from, static_cast<long double>(px), reference.to, attribute);
}

void drawSummationDot(Screen& screen, const GrapherState& state, float px, float p, float s) {
  const GraphArea& a = state.graphArea;
  float y = summationRowInDouble(a, p, s);
  if (std::isnan(y)) y = summationRowReference(a, p, s);
  screen.pset(px, y, state.colorSet + 8);
}

void plotCurve(Grapher& g) {
  GrapherState& st = g.state;
  const float dpr = degreesPerRadian();
  drawLegend(g.screen, st);
  showStatus(g.screen, st);
  clearMessageArea(g.screen);
  if (refuseUnlinked(g)) return;
  drawColorMarker(g.screen, st.colorSet);
  g.screen.locate(28, 20);
  g.screen.color(13);
  g.screen.printLine("PLOTTING DATA..."_cp);

  const FunctionSlot& f = slot(st, st.currentFunction);
  const GraphArea& area = st.graphArea;
  const SampleGrid grid = makeSampleGrid(st.density, area);
  const CurveCoefficients coefficients = makeCurveCoefficients(f, area);
  float px = grid.firstPixelX;
  float index = 0;
  drawShiftGuides(g.screen, area, f);

  const bool secondary = st.currentFunction == 2;
  const bool primary = st.currentFunction == 1;
  const double dotAttribute = st.colorSet;
  for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) {
    const float s = evaluateSample(coefficients, f.type, x, dpr);
    if (isVisible(s, area)) {
      const double y = screenY(s, area);
      if (std::isnan(y)) {
        g.screen.pset(static_cast<long double>(px), screenYReference(s, area), dotAttribute);
      } else {
        g.screen.pset(px, y, dotAttribute);
      }
    }
    // The grid never has more samples than the buffer; the check keeps any density safe.
    const auto k = static_cast<std::size_t>(index);
    const bool stored = k < st.primarySamples.size();
    if (secondary && stored) {
      const float p = st.primarySamples[k];
      if (st.connection == 1) drawConnectionBar(g.screen, st, px, p, s);
      if (st.summation == 1) drawSummationDot(g.screen, st, px, p, s);
    }
    if (primary && stored) st.primarySamples[k] = s;
    index += 1;
    px += grid.pixelStep;
    if (const Key key = g.keyboard.poll(); !key.isNone()) {
      if (key.isChar(kEscChar)) {
        g.speaker.sound(100, 4);
        return;
      }
      g.keyboard.ignore(key);
    }
  }
}

}  // namespace pelmorvian
