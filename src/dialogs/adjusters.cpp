// Plot option adjusters. They change nothing yet.
#include "dialogs/adjusters.h"

namespace pelmorvian {

void adjustDensity(Grapher& /*g*/) {}
void toggleConnection(Grapher& /*g*/) {}
void toggleSummation(Grapher& /*g*/) {}

}  // namespace pelmorvian
