// The plot pass: one function drawn dot by dot over the graph.
#pragma once

#include "core/grapher.h"

namespace pelmorvian {

// Plots functions[currentFunction]; returns also after Esc and after refusing to plot.
void plotCurve(Grapher& g);

}  // namespace pelmorvian
