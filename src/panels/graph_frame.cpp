// Graph frame and axes.
#include "panels/graph_frame.h"

#include <cmath>

#include "console/cp437.h"
#include "panels/color_marker.h"

namespace pelmorvian {
namespace {

// Long ticks on even counts, short ones between.
float tickHalfLength(float n) { return std::floor(n / 2) == n / 2 ? 4.0f : 2.0f; }

}  // namespace

// Draws the frame lines, the axes with their ticks, and the labels, all placed from the graph
// rectangle except the frame and the label cells. Clearing the graph blackens the rectangle and
// then draws all this again, since the fill wipes the axes too.
void drawGraphFrame(Screen& s, const GraphArea& a) {
  s.line(80, 0, 80, 360, 9);
  s.line(80, 360, 639, 360, 9);
  s.line(a.left, a.centreY, a.right, a.centreY, 15);
  s.line(a.centreX, a.top, a.centreX, a.bottom, 15);

  // For the start rectangle the step is (639 - 81) / 8 = 69.75. A float holds this exactly, so the
  // ninth tick lands on the right edge and the fifth on the centre, 360.
  const float xStep = (a.right - a.left) / 8;
  float n = 0;
  for (float x = a.left; x <= a.right; x += xStep) {
    const float h = tickHalfLength(n);
    s.line(x, static_cast<long double>(a.centreY) - h, x, static_cast<long double>(a.centreY) + h, 15);
    n += 1;
  }
  const float yStep = (a.bottom - a.top) / 16;
  n = 0;
  for (float y = a.top; y <= a.bottom; y += yStep) {
    const float h = tickHalfLength(n);
    s.line(static_cast<long double>(a.centreX) - h, y, static_cast<long double>(a.centreX) + h, y, 15);
    n += 1;
  }

  s.color(15);
  s.printLineAt(1, 47, "4"_cp);
  s.printLineAt(11, 78, "720"_cp);
  s.printLineAt(11, 12, "-720"_cp);
  s.printLineAt(22, 47, "-4"_cp);

  clearColorMarkerStrip(s);
}

void clearGraph(Screen& screen, const GraphArea& area) {
  screen.fillBox(area.left, area.top, area.right, area.bottom, 0);
  drawGraphFrame(screen, area);
}

}  // namespace pelmorvian
