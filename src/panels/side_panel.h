// Side panel, equation lines, colour swatches and the boxed title; the status values.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// The fixed parts, once at start-up; ends at row 1, column 1 in text colour 7.
void drawSidePanel(Grapher& g);
// Density and the three flags, in the colour set (7 before any function).
void showStatus(Grapher& g);

}  // namespace pelmorvian
