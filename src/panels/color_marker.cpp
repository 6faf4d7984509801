// The colour-set marker's place.
#include "panels/color_marker.h"

namespace pelmorvian {
namespace {

// The strip, in pixels; the marker's centre is 20 x colorSet + 488 across, kMarkerY down.
constexpr int kStripLeft = 500;
constexpr int kStripTop = 418;
constexpr int kStripRight = 614;
constexpr int kStripBottom = 429;
constexpr int kMarkerY = 422;
constexpr int kMarkerRadius = 3;

}  // namespace

void clearColorMarkerStrip(Screen& screen) { screen.fillBox(kStripLeft, kStripTop, kStripRight, kStripBottom, 0); }

void drawColorMarker(Screen& screen, float colorSet) {
  const long double x = 20.0L * colorSet + 488;
  screen.circle(x, kMarkerY, kMarkerRadius, 15);
  screen.paint(x, kMarkerY, 15);
}

}  // namespace pelmorvian
