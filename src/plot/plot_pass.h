// The plot pass: one function drawn dot by dot over the graph.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// Plots functions[currentFunction]; returns also after Esc and after refusing to plot.
void plotCurve(Grapher& g);

// Steps of the pass, for the pass and its tests.
void drawLegend(Grapher& g);
void drawColorSetMarker(Grapher& g);
void drawShiftGuides(Grapher& g, const FunctionSlot& f);
// The bar between the primary's stored value p and the secondary's s at column px.
void drawConnectionBar(Grapher& g, float px, float p, float s);
void drawSummationDot(Grapher& g, float px, float p, float s);

}  // namespace pelmorvian
