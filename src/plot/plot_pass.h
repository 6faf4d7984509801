// The plot pass: one function drawn dot by dot over the graph.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// Plots functions[currentFunction]; returns also after Esc and after refusing to plot.
void plotCurve(Grapher& g);

// Steps of the pass, for the pass and its tests.
void drawLegend(Screen& screen, const GrapherState& state);
void drawShiftGuides(Screen& screen, const GraphArea& area, const FunctionSlot& f);
// The bar between the primary's stored value p and the secondary's s at column px.
void drawConnectionBar(Screen& screen, const GrapherState& state, float px, float p, float s);
void drawSummationDot(Screen& screen, const GrapherState& state, float px, float p, float s);

// Their rows, with the arithmetic the drawing is defined by: for the bar the ends of its line,
// for the summation the dot's row.
template <class Real>
struct BarRows {
  Real from = 0;
  Real to = 0;
};
BarRows<long double> connectionBarReference(const GraphArea& a, float p, float s);
float summationRowReference(const GraphArea& a, float p, float s);

// The same in double, where provably equal to the references (the single bit for bit); NaN otherwise,
// both of the bar's rows then. A proven row is never NaN.
BarRows<double> connectionBarInDouble(const GraphArea& a, float p, float s);
float summationRowInDouble(const GraphArea& a, float p, float s);

}  // namespace pelmorvian
