// The graph's fixed furniture: frame, axes, ticks and axis labels.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// Draws over what is shown; also blackens the colour-marker strip (panels/color_marker.h). Leaves
// text colour 15.
void drawGraphFrame(Grapher& g);
// Blackens the graph rectangle, then drawGraphFrame.
void clearGraph(Grapher& g);

}  // namespace pelmorvian
