// Side panel, equation lines, colour swatches and the boxed title; the status values.
#pragma once

#include "console/screen.h"
#include "model/grapher_state.h"

namespace pelmorvian {

// The fixed parts, once at start-up; ends at row 1, column 1 in text colour 7.
void drawSidePanel(Screen& screen);
// The legend's rows: the types on 3 and 4, then amplitude, period, hShift and vShift, each
// with the primary's row before the secondary's.
inline constexpr int kLegendRows[] = {3, 4, 6, 7, 9, 10, 12, 13, 15, 16};

// Blanks a legend row from column 2 to 10, the side panel's width, so no longer value shows
// through a shorter one; ends on the next row.
void blankLegendCell(Screen& screen, int row);

// Density and the three flags, in the colour set (7 before any function).
void showStatus(Screen& screen, const GrapherState& state);

}  // namespace pelmorvian
