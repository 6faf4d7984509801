// The plot pass.
#include "plot/plot_pass.h"

#include <cmath>

#include "console/cp437.h"
#include "panels/command_bar.h"
#include "panels/side_panel.h"
#include "plot/curve_evaluation.h"

namespace pelmorvian {
namespace {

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
  g.keyboard.waitForEsc();
  return true;
}

}  // namespace

void drawLegend(Grapher& g) {
  Screen& s = g.screen;
  GrapherState& st = g.state;
  s.color(st.colorSet);
  for (float n = 1; n <= st.currentFunction; n += 1) {
    const FunctionSlot& f = slot(st, n);
    const int row = static_cast<int>(std::nearbyint(n));
    blankLegendCell(g, row + 2);
    s.printLineAt(row + 2, 3, functionTypeName(f.type));
    const float values[] = {f.amplitude, f.period, f.hShift, f.vShift};
    for (int k = 0; k < 4; ++k) {
      blankLegendCell(g, row + 5 + 3 * k);
      s.locate(row + 5 + 3 * k, 2);
      s.printNumber(values[k], true);
    }
  }
}

void drawColorSetMarker(Grapher& g) {
  const long double x = 20.0L * g.state.colorSet + 488;
  g.screen.circle(x, 422, 3, 15);
  g.screen.paint(x, 422, 15);
}

void drawShiftGuides(Grapher& g, const FunctionSlot& f) {
  const GraphArea& a = g.state.graphArea;
  if (f.hShift != 0) {
    const long double x = a.centreX - static_cast<long double>(f.hShift) * (a.right - a.left) / 1440;
    for (float y = a.top; y <= a.bottom; y += 2) g.screen.pset(x, y, 8);
  }
  if (f.vShift != 0) {
    const long double y = a.centreY - static_cast<long double>(a.bottom - a.top) * f.vShift / 8;
    for (float x = a.left; x <= a.right; x += 2) g.screen.pset(x, y, 8);
  }
}

void drawConnectionBar(Grapher& g, float px, float p, float s) {
  const GraphArea& a = g.state.graphArea;
  const float yP = static_cast<float>(static_cast<long double>(a.centreY) - p);
  const float yS = static_cast<float>(static_cast<long double>(a.centreY) - s);
  float lo = yP, hi = yP;
  if (yS < yP) lo = yS;
  if (yS > yP) hi = yS;
  if (lo + 1.0L < a.top) lo = a.top + 1;
  if (hi + 1.0L < a.top) hi = a.top + 1;
  if (lo + 1.0L > a.bottom) lo = a.bottom - 1;
  if (hi + 1.0L > a.bottom) hi = a.bottom - 1;
  g.screen.line(px, lo + 1.0L, px, hi - 1.0L, g.state.colorSet + 8);
}

void drawSummationDot(Grapher& g, float px, float p, float s) {
  const GraphArea& a = g.state.graphArea;
  const long double c = a.centreY;
  float y = static_cast<float>(((c - p) + (c - s)) / 2);
  if (y > a.bottom) y = a.bottom;
  g.screen.pset(px, y, g.state.colorSet + 8);
}

void plotCurve(Grapher& g) {
  GrapherState& st = g.state;
  const float dpr = degreesPerRadian();
  drawLegend(g);
  showStatus(g);
  clearMessageArea(g);
  if (refuseUnlinked(g)) return;
  drawColorSetMarker(g);
  g.screen.locate(28, 20);
  g.screen.color(13);
  g.screen.printLine("PLOTTING DATA..."_cp);

  const FunctionSlot& f = slot(st, st.currentFunction);
  const GraphArea& area = st.graphArea;
  const SampleGrid grid = makeSampleGrid(st.density, area);
  const CurveCoefficients coefficients = makeCurveCoefficients(f, area);
  float px = grid.firstPixelX;
  float index = 0;
  drawShiftGuides(g, f);

  const bool secondary = st.currentFunction == 2;
  const bool primary = st.currentFunction == 1;
  const double dotAttribute = st.colorSet;
  for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) {
    const float s = evaluateSample(coefficients, f.type, x, dpr);
    if (isVisible(s, area)) g.screen.pset(px, screenY(s, area), dotAttribute);
    // The grid never has more samples than the buffer; the check keeps any density safe.
    const auto k = static_cast<std::size_t>(index);
    const bool stored = k < st.primarySamples.size();
    if (secondary && stored) {
      const float p = st.primarySamples[k];
      if (st.connection == 1) drawConnectionBar(g, px, p, s);
      if (st.summation == 1) drawSummationDot(g, px, p, s);
    }
    if (primary && stored) st.primarySamples[k] = s;
    index += 1;
    px += grid.pixelStep;
    if (g.keyboard.poll().isChar(kEscChar)) {
      g.speaker.sound(100, 4);
      return;
    }
  }
}

}  // namespace pelmorvian
