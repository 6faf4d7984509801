// The graph's fixed furniture: frame, axes, ticks and axis labels.
#pragma once

#include "console/screen.h"
#include "model/grapher_state.h"

namespace pelmorvian {

// Draws over what is shown; also blackens the colour-marker strip (panels/color_marker.h). Leaves
// text colour 15.
void drawGraphFrame(Screen& screen, const GraphArea& area);
// Blackens the graph rectangle, then drawGraphFrame.
void clearGraph(Screen& screen, const GraphArea& area);

}  // namespace pelmorvian
