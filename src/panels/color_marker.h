// The colour-set marker: a white disc under the graph, 20 pixels further right for each set, in a
// strip of its own that is blackened whenever the set may change.
#pragma once

#include "console/screen.h"

namespace pelmorvian {

// Blackens the strip the marker moves in.
void clearColorMarkerStrip(Screen& screen);
// The marker of a colour set, drawn over the strip.
void drawColorMarker(Screen& screen, float colorSet);

}  // namespace pelmorvian
